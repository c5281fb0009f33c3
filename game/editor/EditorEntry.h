#pragma once
// The start panel's way into the level editor: a button of its own, beside
// the start panel's, so START and the rest stay the start panel's.

#include "engine/ui/UI.h"

namespace tare {

class EditorEntry : public Component {
  TARE_COMPONENT(EditorEntry)
  Ref<Button> btn_Editor;
  ObjRef editorPanel;

  void Declare(Fields& f) override;
  void OnEnable() override;  // binds the button the first time

 private:
  void Open();
  bool _bound = false;
};

}  // namespace tare
