/*
 * Applies each edit to a single draft and keeps the chosen index and the verdict in step with it.
 * Every edit that changes the draft ends in Judge, which frees the level of the last verdict
 * before it makes the next one; choosing a prop changes no draft and skips this. Edits on the
 * chosen prop do nothing when none is chosen. Close frees the last verdict's level but leaves the
 * draft as it is.
 */
#include "game/editor/EditorSession.h"

#include <algorithm>

namespace tare::editor {

namespace {

int32_t EditorClamp(int32_t v) {
  return std::clamp<int32_t>(v, 0, kMaxWeight);
}

}  // namespace

// The pointer leads into the draft's vector, so don't hold it across Add, Remove or Reset.
const DraftProp* EditorSession::selectedProp() const {
  return selected_ >= 0 && selected_ < int(draft_.props.size()) ? &draft_.props[size_t(selected_)] : nullptr;
}

void EditorSession::Reset(World& world, const Catalogue& catalogue, Draft draft) {
  draft_ = std::move(draft);
  selected_ = draft_.props.empty() ? -1 : 0;
  Judge(world, catalogue);
}

bool EditorSession::Add(World& world, const Catalogue& catalogue, int kind) {
  const PropKind* k = catalogue.Find(kind);
  if (!k || draft_.props.size() >= kMaxProps) return false;
  // One prop per kind, because Validate answers DuplicateProp to a second one and the draft would
  // no longer decode from its link.
  if (std::any_of(draft_.props.begin(), draft_.props.end(),
                  [&](const DraftProp& p) { return p.kind == kind; }))
    return false;
  const int cell = FreeCell();
  if (cell < 0) return false;
  // A fixed kind gets zeros whatever the catalogue says, and the weight and bound setters below
  // leave it so.
  draft_.props.push_back(
      {kind, cell, k->fixed ? 0 : k->weight, k->fixed ? 0 : k->minWeight, k->fixed ? 0 : k->maxWeight});
  selected_ = int(draft_.props.size()) - 1;
  Judge(world, catalogue);
  return true;
}

void EditorSession::Remove(World& world, const Catalogue& catalogue) {
  if (!selectedProp()) return;
  draft_.props.erase(draft_.props.begin() + selected_);
  // The same index now names the prop that followed; after the last one goes, it steps back.
  // Removing index 2 of 3 leaves two props, and min(2, 1) chooses 1.
  selected_ = draft_.props.empty() ? -1 : std::min(selected_, int(draft_.props.size()) - 1);
  Judge(world, catalogue);
}

void EditorSession::Select(int index) {
  selected_ = index >= 0 && index < int(draft_.props.size()) ? index : -1;
}

bool EditorSession::MoveTo(World& world, const Catalogue& catalogue, int cell) {
  if (!selectedProp() || cell < 0 || cell >= kGridCells) return false;
  const int on = PropOnCell(cell);
  // The prop's own cell counts as a success, but nothing changed, so the costly judging is
  // skipped.
  if (on == selected_) return true;
  if (on >= 0) return false;
  draft_.props[size_t(selected_)].cell = cell;
  Judge(world, catalogue);
  return true;
}

void EditorSession::SetWeight(World& world, const Catalogue& catalogue, int32_t weight) {
  if (!selectedProp()) return;
  DraftProp& p = draft_.props[size_t(selected_)];
  const PropKind* k = catalogue.Find(p.kind);
  if (k && k->fixed) return;
  p.weight = EditorClamp(weight);
  // With a weight of 50 in 20 to 80, setting 90 raises the max to 90 and leaves the min at 20.
  p.minWeight = std::min(p.minWeight, p.weight);
  p.maxWeight = std::max(p.maxWeight, p.weight);
  Judge(world, catalogue);
}

void EditorSession::SetMin(World& world, const Catalogue& catalogue, int32_t minWeight) {
  if (!selectedProp()) return;
  DraftProp& p = draft_.props[size_t(selected_)];
  const PropKind* k = catalogue.Find(p.kind);
  if (k && k->fixed) return;
  // Here the bound gives way and not the weight: at a weight of 50, a min of 60 becomes 50.
  p.minWeight = std::min(EditorClamp(minWeight), p.weight);
  Judge(world, catalogue);
}

void EditorSession::SetMax(World& world, const Catalogue& catalogue, int32_t maxWeight) {
  if (!selectedProp()) return;
  DraftProp& p = draft_.props[size_t(selected_)];
  const PropKind* k = catalogue.Find(p.kind);
  if (k && k->fixed) return;
  p.maxWeight = std::max(EditorClamp(maxWeight), p.weight);
  Judge(world, catalogue);
}

void EditorSession::SetTarget(World& world, const Catalogue& catalogue, int32_t target) {
  // The floor is 1, since Validate refuses a target of 0.
  draft_.target = std::clamp<int32_t>(target, 1, kMaxTarget);
  Judge(world, catalogue);
}

// Places a table's worth of props apart first (a row in front of the
// scale, one behind, every fourth column), then any free one.
int EditorSession::FreeCell() const {
  static constexpr int kSpread[][2] = {{2, 1}, {6, 1}, {10, 1}, {2, 4}, {6, 4}, {10, 4}, {0, 1},
                                       {4, 1}, {8, 1}, {12, 1}, {0, 4}, {4, 4}, {8, 4},  {12, 4}};
  for (const auto& [column, row] : kSpread)
    if (PropOnCell(CellAt(column, row)) < 0) return CellAt(column, row);
  for (int cell = 0; cell < kGridCells; ++cell)
    if (PropOnCell(cell) < 0) return cell;
  return -1;
}

int EditorSession::PropOnCell(int cell) const {
  for (size_t i = 0; i < draft_.props.size(); ++i)
    if (draft_.props[i].cell == cell) return int(i);
  return -1;
}

void EditorSession::Close(World& world) {
  DiscardVerdictLevel(world, verdict_);
}

void EditorSession::Judge(World& world, const Catalogue& catalogue) {
  // The old level goes first, because the assignments below overwrite the session's reference to
  // it.
  DiscardVerdictLevel(world, verdict_);
  if (draft_.props.empty()) {
    verdict_ = {};
    verdict_.problem = Problem::Code;
    verdict_.codeError = CodeError::NoProps;
    verdict_.detail = "the table is empty; add a prop";
    return;
  }
  verdict_ = JudgeDraft(world, draft_, catalogue);
}

}  // namespace tare::editor
