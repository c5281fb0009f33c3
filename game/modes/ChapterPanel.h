#pragma once
// The chapter map, reached from the start panel: the star total, then one
// chapter at a time (its name, its stars, its levels as numbered cells with
// the stars each has won), paged with the arrows. A played level's cell
// replays it (ChapterPlay); the main list's next level starts it as START
// does; in an open chapter the first level not yet played can be started
// too; everything else is locked, and a locked chapter says what opens it.

#include <vector>

#include "game/ui/BasePanel.h"

namespace tare {

class ChapterPanel : public BasePanel {
  TARE_COMPONENT(ChapterPanel)
  Ref<Button> btn_Back;
  Ref<Button> btn_Prev;
  Ref<Button> btn_Next;
  Ref<Text> text_Total;
  Ref<Text> text_Chapter;
  Ref<Text> text_ChapterName;
  Ref<Text> text_ChapterStars;
  Ref<Text> text_Lock;
  ObjRef lockCard;  // what opens a locked chapter, over its cells
  Ref<Text> text_Open;  // how to play an open one
  ObjRef grid;  // the cells' parent; its rect is the room they share
  ObjRef cell;  // an inactive cell copied for each level (children "Number", "Star0".."Star2")
  int32_t columns = 5;
  Color playedColor{1.f, 1.f, 1.f, 1.f};
  Color nextColor{0.24f, 0.7f, 0.38f, 1.f};
  Color lockedColor{0.74f, 0.74f, 0.76f, 1.f};
  Color starOn{1.f, 0.76f, 0.2f, 1.f};
  Color starOff{0.6f, 0.6f, 0.62f, 0.6f};

  void Declare(Fields& f) override;
  void OnShow() override;
  void Init();  // binds the buttons, once
  // The chapter shown, and the one to show.
  int32_t page() const { return _page; }
  void ShowChapter(int32_t chapter);
  // Plays the level at `mapIndex` as its cell does (nothing when it is locked).
  void Pick(int32_t mapIndex);

  static ChapterPanel* Of(World& world);

 private:
  void Back();
  void Turn(int32_t by);
  void Fill();
  void FillCell(Object& c, int32_t mapIndex, int32_t next);
  void LayOut(size_t count);
  int32_t _page = -1;
  bool _bound = false;
  std::vector<ObjRef> _cells;
};

}  // namespace tare
