#pragma once
// The start panel's entries to the game's own ways of playing, beside START:
// the chapter map (and, as they come, the daily puzzle and the endless list).
// START, the level number and the setting button stay the start panel's.

#include "engine/ui/UI.h"

namespace tare {

class ModeMenu : public Component {
  TARE_COMPONENT(ModeMenu)
  Ref<Button> btn_Chapters;
  ObjRef chapterPanel;

  void Declare(Fields& f) override;
  void OnEnable() override;  // binds the buttons the first time

 private:
  void Chapters();
  bool _bound = false;
};

}  // namespace tare
