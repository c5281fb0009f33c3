#pragma once
// What the editor holds while a level is made: the draft, the prop chosen,
// and the verdict of the draft as it stands, judged again after every edit
// (LevelVerdict). Edits keep the draft within the code's bounds, so what
// the editor shows can always be shared as a link.

#include <string>

#include "engine/scene/Scene.h"
#include "game/editor/Catalogue.h"
#include "game/editor/LevelCode.h"
#include "game/editor/LevelVerdict.h"

namespace tare::editor {

class EditorSession {
 public:
  const Draft& draft() const { return draft_; }
  int selected() const { return selected_; }
  const DraftProp* selectedProp() const;
  const Verdict& verdict() const { return verdict_; }

  // Starts from `draft` (or an empty table with a target of 100).
  void Reset(World& world, const Catalogue& catalogue, Draft draft = {100, {}});
  // Adds a prop of `kind` at its catalogue weights, on a free cell apart
  // from the others (FreeCell), and chooses it. False when the kind is unknown, is
  // already on the table, or the table holds kMaxProps.
  bool Add(World& world, const Catalogue& catalogue, int kind);
  void Remove(World& world, const Catalogue& catalogue);
  void Select(int index);
  // The chosen prop to `cell` (false when the cell is taken or off the grid).
  bool MoveTo(World& world, const Catalogue& catalogue, int cell);
  // The chosen prop's weight and bounds, kept within 0..kMaxWeight and in
  // order (a weight moved past a bound takes the bound along).
  void SetWeight(World& world, const Catalogue& catalogue, int32_t weight);
  void SetMin(World& world, const Catalogue& catalogue, int32_t minWeight);
  void SetMax(World& world, const Catalogue& catalogue, int32_t maxWeight);
  void SetTarget(World& world, const Catalogue& catalogue, int32_t target);
  // The index of the prop on `cell`, or -1.
  int PropOnCell(int cell) const;
  // The draft's link code.
  std::string Code() const { return EncodeDraft(draft_); }
  // Frees the judged template (the session's owner calls it when it closes).
  void Close(World& world);

 private:
  void Judge(World& world, const Catalogue& catalogue);
  int FreeCell() const;
  Draft draft_{100, {}};
  int selected_ = -1;
  Verdict verdict_;
};

}  // namespace tare::editor
