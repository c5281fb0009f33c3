#include "game/access/AccessPanel.h"

#include "engine/core/Log.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void PanelLink::Declare(Fields& f) {
  Component::Declare(f);
  f("button", button);
  f("panel", panel);
}

void PanelLink::OnCreate() {
  panel::Listen(button, this, &PanelLink::Open);
}

void PanelLink::Open() {
  UIManager* ui = UIManager::Instance(world()).get();
  Object* target = panel.get();
  if (!ui || !target || !target->Get<BasePanel>()) return;
  panel::PlayClick(world());
  ui->ChangeUIPanel(*target);
}

void AccessSwitch::Declare(Fields& f) {
  Component::Declare(f);
  f("button", button);
  f("option", option);
  f("sprite_Switch", sprite_Switch);
}

bool AccessSwitch::OptionNamed(const std::string& name, AccessOption* out) {
  if (name == "tapToMove")
    *out = AccessOption::TapToMove;
  else if (name == "reducedMotion")
    *out = AccessOption::ReducedMotion;
  else if (name == "largerText")
    *out = AccessOption::LargerText;
  else
    return false;
  return true;
}

void AccessSwitch::OnCreate() {
  AccessOption o;
  if (!OptionNamed(option, &o))
    LogError(object().Path() + ": AccessSwitch.option '" + option +
             "' names no option; expected tapToMove, reducedMotion or largerText");
  panel::Listen(button, this, &AccessSwitch::Flip);
}

void AccessSwitch::OnEnable() {
  Show();
}

// The click sounds (as every button's) before the option changes.
void AccessSwitch::Flip() {
  AccessOption o;
  if (!OptionNamed(option, &o)) return;
  panel::PlayClick(world());
  AccessOptions& options = AccessOptions::Of(world());
  options.Set(o, !options.On(o));
  Show();
}

void AccessSwitch::Show() {
  AccessOption o;
  Image* image = button ? button->object().Get<Image>() : nullptr;
  if (!image || !OptionNamed(option, &o)) return;
  const size_t index = AccessOptions::Of(world()).On(o) ? 1 : 0;
  if (index < sprite_Switch.size()) image->sprite = sprite_Switch[index];
}

}  // namespace tare
