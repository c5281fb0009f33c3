/*
 * Opens the editor panel from its own button; OnEnable binds the click once however often it runs,
 * and Open does nothing without a UI manager or a panel.
 */
#include "game/editor/EditorEntry.h"

#include "game/ui/PanelLocal.h"

namespace tare {

void EditorEntry::Declare(Fields& f) {
  Component::Declare(f);
  f("btn_Editor", btn_Editor);
  f("editorPanel", editorPanel);
}

void EditorEntry::OnEnable() {
  if (_bound) return;
  _bound = true;
  panel::Listen(btn_Editor, this, &EditorEntry::Open);
}

void EditorEntry::Open() {
  UIManager* ui = UIManager::Instance(world()).get();
  Object* target = editorPanel.get();
  if (!ui || !target) return;
  panel::PlayClick(world());
  ui->ChangeUIPanel(*target);
}

}  // namespace tare
