#pragma once
// The solver's vocabulary: one drag the player can make in a quiet level, and
// what it came to.

#include <cstdint>

namespace tare::solver {

// The held prop and the partner are indices into the level's props in tree
// order (LevelView::props), which every copy of a level shares.
struct Move {
  enum class Type : uint8_t { OntoScale, OffScale, OntoPartner };
  Type type = Type::OntoScale;
  int held = -1;
  int partner = -1;  // OntoPartner only

  bool operator==(const Move&) const = default;
};

// The kind a scale move is reported under, beside the interaction kinds
// ("pour", "burn" ...) of the props' dispatch tables.
inline constexpr const char* kScaleKind = "scale";

enum class Outcome : uint8_t {
  Quiet,     // the level goes on, in a new state or in the same one
  Win,       // the scale shows exactly the target
  Overload,  // the scale goes over the target and bursts
  Refused,   // the held prop's class has no entry for the partner: put back, nothing changed
  Stuck,     // the interaction did not end within the time cap
};

}  // namespace tare::solver
