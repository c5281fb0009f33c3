#pragma once
// Sound and vibration switches (kept for one run only) and a back button.

#include <string>
#include <vector>

#include "game/ui/BasePanel.h"

namespace tare {

class SettingPanel : public BasePanel {
  TARE_COMPONENT(SettingPanel)
  Ref<Button> btn_Back;
  std::vector<std::string> sprite_Switch;  // 0 off, 1 on
  Ref<Image> image_Music;
  Ref<Button> btn_MusicSwitch;
  std::vector<std::string> sprite_Music;
  bool isPlayMusic = false;
  Ref<Image> image_Vibrae;
  Ref<Button> btn_VibrateSwitch;
  std::vector<std::string> sprite_Virbate;
  bool isPlayVirbate = false;

  void Declare(Fields& f) override;
  void Init();
  void SwitchMusic();
  void SwitchVirbate();
  void Back();
};

}  // namespace tare
