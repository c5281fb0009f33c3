#pragma once
// The settings panel's language button: each tap shows the next shipped
// language, by its own name on the button, and keeps it as the player's
// choice.

#include "engine/ui/UI.h"

namespace tare {

class LanguageSwitch : public Component {
  TARE_COMPONENT(LanguageSwitch)
  Ref<Button> btn_Language;
  Ref<Text> text_Language;

  void Declare(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void SwitchLanguage();
  void ShowName();
};

}  // namespace tare
