#pragma once
// The menu: level number, pulsing hand, start and setting buttons.

#include "game/ui/BasePanel.h"

namespace tare {

class StartPanel : public BasePanel {
  TARE_COMPONENT(StartPanel)
  Ref<Button> btn_ClickStart;
  Ref<Button> btn_Setting;
  Ref<Image> image_Hand;
  Ref<Text> text_Level;

  void Declare(Fields& f) override;
  void OnShow() override;
  void SetTextLevel();
  void Init();
  void ClickStart();
  void Setting();
};

}  // namespace tare
