#pragma once
// The level editor, reached from the start panel: the table in the play
// view with the draft on it, and, over it, the solver's verdict (updated
// after every edit), the target, the catalogue to add from, the chosen
// prop's weight and bounds, and play-test, share and (on the desktop) save.
// A touch on a prop chooses it; a drag moves it to the grid's nearest free
// place. The draft is kept in the progress store ("levels/draft"), so it is
// there again the next time; nothing here writes "Map" or "Level".

#include <string>

#include "game/editor/EditorSession.h"
#include "game/ui/BasePanel.h"

namespace tare {

class EditorPanel : public BasePanel {
  TARE_COMPONENT(EditorPanel)
  Ref<Button> btn_Back;
  Ref<Text> text_Verdict;
  Ref<Text> text_Figures;
  Ref<Button> btn_TargetDown;
  Ref<Button> btn_TargetUp;
  Ref<Text> text_Target;
  Ref<Button> btn_KindPrev;
  Ref<Button> btn_KindNext;
  Ref<Text> text_Kind;
  Ref<Button> btn_Add;
  Ref<Button> btn_WeightDown;
  Ref<Button> btn_WeightUp;
  Ref<Text> text_Weight;
  Ref<Button> btn_MinDown;
  Ref<Button> btn_MinUp;
  Ref<Button> btn_MaxDown;
  Ref<Button> btn_MaxUp;
  Ref<Text> text_Bounds;
  Ref<Button> btn_Delete;
  Ref<Button> btn_Test;
  Ref<Button> btn_Share;
  Ref<Button> btn_Save;                      // shown on the desktop only
  int32_t step = 10;                         // grams per press of a weight, bound or target button
  Color chosenGlow{1.f, 0.82f, 0.3f, 0.9f};  // the chosen prop's glow (its strength in a)

  static constexpr const char* kDraftKey = "levels/draft";

  void Declare(Fields& f) override;
  void OnShow() override;
  void OnHide() override;
  void OnFrame() override;
  void Init();  // binds the buttons, once

  editor::EditorSession& session() { return _session; }
  // The level file the desktop's save button writes last (empty before).
  const std::string& savedFile() const { return _savedFile; }
  static EditorPanel* Of(World& world);
  // Where the desktop saves levels: `dir` + "/levels/made_N.json" (set by the desktop entry).
  static void SetSaveFolder(World& world, std::string dir);

  // The edits, as the buttons make them (and tests).
  void Target(int32_t by);
  void Kind(int32_t by);
  void Add();
  void Weight(int32_t by);
  void Bound(bool max, int32_t by);
  void Delete();
  void Test();
  void Share();
  void Save();
  void Back();

 private:
  void Edited();
  void ShowDraft();
  void MarkChosen();
  void ShowTexts();
  void Drag();
  int CellNear(Vec3 p) const;
  editor::EditorSession _session;
  ObjRef _shown;  // the draft's copy on the table
  int _kindIndex = 0;
  int _held = -1;  // the prop a finger drags, by its index
  bool _bound = false;
  bool _loaded = false;
  std::string _savedFile;
};

}  // namespace tare
