#pragma once
// The start panel's entries to the game's own ways of playing, beside START:
// the daily puzzle, the chapter map and, once the hand-made list has been
// played through, the endless list (its next levels ordered from the
// background maker as the panel shows, so a tap starts one at once; while
// one is still being made the tile says so and starts it when it is ready).
// The daily and endless tiles show only where levels can be made in the
// background. The tiles shown share the row, centred. START, the level number and the
// setting button stay the start panel's.

#include <vector>

#include "engine/ui/UI.h"

namespace tare {

class ModeMenu : public Component {
  TARE_COMPONENT(ModeMenu)
  Ref<Button> btn_Chapters;
  Ref<Button> btn_Daily;
  Ref<Button> btn_Endless;
  Ref<Text> text_Endless;  // the endless tile's label
  ObjRef chapterPanel;
  ObjRef dailyPanel;
  float pitch = 330.f;  // between the tiles' centres, canvas units

  void Declare(Fields& f) override;
  void OnEnable() override;  // binds the buttons the first time, lays the row out
  void OnFrame() override;

  static bool EndlessOpen(World& world);

 private:
  void Chapters();
  void Daily();
  void Endless();
  void StartEndless();
  void LayOut();
  bool _bound = false;
  bool _waiting = false;  // ENDLESS tapped while its level is made
};

}  // namespace tare
