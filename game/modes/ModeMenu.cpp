#include "game/modes/ModeMenu.h"

#include "game/ui/PanelLocal.h"

namespace tare {

void ModeMenu::Declare(Fields& f) {
  Component::Declare(f);
  f("btn_Chapters", btn_Chapters);
  f("chapterPanel", chapterPanel);
}

void ModeMenu::OnEnable() {
  if (_bound) return;
  _bound = true;
  panel::Listen(btn_Chapters, this, &ModeMenu::Chapters);
}

void ModeMenu::Chapters() {
  UIManager* ui = UIManager::Instance(world()).get();
  Object* target = chapterPanel.get();
  if (!ui || !target) return;
  panel::PlayClick(world());
  ui->ChangeUIPanel(*target);
}

}  // namespace tare
