#pragma once
// Whether a draft is a level fit to play, and what the solver proves of it:
// the checks a link's level passes before it reaches play, and the editor's
// live verdict. In order: the code's bounds, every prop in the catalogue,
// the level builds, props at rest clear of one another and of the scale, at
// least one prop to weigh; then the solver (the checker's budget): no weight
// below 0, every interaction ends, a win is reachable, the target is not
// every prop on the scale, and every mechanic of the shortest win is needed.
// A plain sum is allowed: it is a breather, and a link is a level alone.

#include <string>

#include "engine/scene/Scene.h"
#include "game/editor/Catalogue.h"
#include "game/editor/LevelCode.h"
#include "game/solver/Analysis.h"

namespace tare::editor {

enum class Problem {
  None,
  Code,            // the draft breaks the code's bounds (codeError says which)
  UnknownProp,     // an id the catalogue does not hold, or a weight on a fixed prop
  DoesNotLoad,     // the level document does not build
  NoPickable,      // nothing can be put on the scale
  Overlap,         // two props, or a prop and the scale, touch at rest
  EveryPropWins,   // every prop on the scale makes the target
  BelowZero,       // a weight can fall below 0
  Stuck,           // an interaction never ends
  Unsolvable,      // no win is reachable
  OverBudget,      // no win within the solver's budget
  MechanicUnused,  // a mechanic of the shortest win is not needed by every win
};
const char* ProblemName(Problem p);
// Its string-table key's end ("editor_" + it): what the editor says of a draft.
const char* ProblemKey(Problem p);
// The string-table key of what a player is told about a link refused for `p`.
const char* LinkMessageKey(Problem p, CodeError code);

struct Verdict {
  Problem problem = Problem::None;
  CodeError codeError = CodeError::None;
  std::string detail;  // what fails and why, for the editor and the log (English)
  bool searched = false;
  solver::LevelAnalysis analysis;  // when searched
  ObjRef level;                    // the built template, while the verdict's owner keeps it
  bool playable() const { return problem == Problem::None; }
};

inline constexpr size_t kVerdictStates = 20000;  // the checker's budget

// Builds and judges `draft` in `world` (whose scene holds the scale and
// whose content loader builds the level). The template, when it built, stays
// in the world (Verdict::level) until DiscardVerdictLevel, refused or not:
// the editor shows a draft as it stands.
// `fixedStep` steps the solver's sandbox at that step instead of from event to
// event (the benchmarks' reference).
Verdict JudgeDraft(World& world, const Draft& draft, const Catalogue& catalogue, double fixedStep = 0.0);
void DiscardVerdictLevel(World& world, Verdict& verdict);

}  // namespace tare::editor
