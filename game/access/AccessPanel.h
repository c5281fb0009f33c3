#pragma once
// The accessibility options' panel, opened from the settings panel: a switch
// for each option (AccessSwitch) and a way back (PanelLink). Shown and
// hidden by the panel stack like every panel.

#include <string>
#include <vector>

#include "game/access/AccessOptions.h"
#include "game/ui/BasePanel.h"

namespace tare {

class AccessPanel : public BasePanel {
  TARE_COMPONENT(AccessPanel)
};

// A button that shows another panel (the click cue, then the switch).
class PanelLink : public Component {
  TARE_COMPONENT(PanelLink)
  Ref<Button> button;
  ObjRef panel;

  void Declare(Fields& f) override;
  void OnCreate() override;
  void Open();
};

// One option's switch: each tap turns it the other way and keeps it; the
// switch shows the option as it is whenever its panel shows.
class AccessSwitch : public Component {
  TARE_COMPONENT(AccessSwitch)
  Ref<Button> button;
  std::string option;                      // "tapToMove", "reducedMotion", "largerText"
  std::vector<std::string> sprite_Switch;  // 0 off, 1 on

  void Declare(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void Flip();
  void Show();
  // The option `name` names; false when it names none.
  static bool OptionNamed(const std::string& name, AccessOption* out);
};

}  // namespace tare
