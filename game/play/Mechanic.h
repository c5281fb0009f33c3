#pragma once
// The mechanics: the rules a player learns one at a time. An interaction kind
// covers several ("melt" is the candle's wax under the flame, ice and ice
// cream on the burner, gold dust, treated ore and the frozen surface); a
// mechanic is what one drag does, told apart by the held prop's class, the
// partner's scene-object name and, where one contact does two things, the
// props' state (a stick on unlit wood drills; on burning wood it catches
// fire). Drags onto the scale and off it are the first mechanic.
//
// This is the one list. The solver names the mechanics of each solution, the
// checker's design rules hold every level to them, the tutor teaches one at a
// time, and docs/mechanics.md is written from it and the dispatch tables
// (`tare --mechanics`). A dispatch entry with no row here is a fault that
// tests/tools/mechanics_test.cpp catches.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/play/Prop.h"

namespace tare {

enum class Mechanic : uint8_t {
  Scale,           // onto the scale or off it
  Pour,            // a vessel pours into another: as much as both bounds allow
  SetConcrete,     // a glass over the grey concrete sets it
  SoakPour,        // a glass pours into the sponge, which keeps it
  Wipe,            // the sponge wipes the puddle up
  Squeeze,         // the sponge is squeezed into a glass
  DryFan,          // the sponge dries at the fan
  DryBurner,       // the sponge dries on the burner
  DryFlame,        // the flamethrower dries the sponge
  Boil,            // a glass boils on the burner
  BoilPan,         // the pan boils dry on the burner, to a fixed weight
  SaltPile,        // salt poured onto the pile leaves the bag
  SaltPan,         // salt into the boiled-dry pan
  MeltIce,         // ice on the burner turns into water
  MeltIceCream,    // ice cream on the burner melts a step
  MeltWax,         // the flamethrower melts the candle a step
  MeltGold,        // the flamethrower melts gold dust into an ingot
  MeltOre,         // the flamethrower melts the treated ore into an ingot
  MeltIceSurface,  // the flamethrower melts the frozen surface into a puddle
  CharLog,         // the flamethrower chars the whole log
  CharHalf,        // the flamethrower chars a half log
  Drill,           // the stick drills the wood alight
  CatchFire,       // the stick catches fire from the burning wood
  Dissolve,        // acid treats the ore
  CutCoconut,      // the knife cuts the coconut
  CutWatermelon,   // the knife cuts the whole watermelon
  CutHalf,         // the knife cuts a watermelon half
  Chop,            // the axe splits the log
  Forge,           // the iron ground on the stone becomes a knife
  Sharpen,         // the fruit knife ground on the stone
  File,            // the file shapes the plank into a bat
  FitHilt,         // the log fitted to the fruit knife as its hilt
};
inline constexpr int kMechanics = 32;

struct MechanicInfo {
  Mechanic mechanic = Mechanic::Scale;
  const char* name = "";  // "melt-wax": in reports, tools and settings keys
  const char* kind = "";  // the interaction kind's name ("melt"), or "scale"
  const char* rule = "";  // what it does, in one line of the player's words
};

// Every mechanic, in the order of the enum (the order docs list them in).
const std::vector<MechanicInfo>& Mechanics();
const MechanicInfo& Describe(Mechanic m);
const char* MechanicName(Mechanic m);
// False when `name` is no mechanic's name.
bool MechanicFromName(std::string_view name, Mechanic* out);

// One row of the map from dispatch entries to mechanics: a drag of a prop of
// class `held` onto an object named `partner`. `when` names the state that
// chooses this row over the one before it for the same pair ("" for the
// row that holds otherwise).
struct MechanicEntry {
  const char* held = "";
  const char* partner = "";
  Mechanic mechanic = Mechanic::Scale;
  const char* when = "";
};
const std::vector<MechanicEntry>& MechanicEntries();

// The mechanic that a drag of `held` onto `partner` plays as they stand now
// (before the drag), from the held prop's class, the partner's name and
// their state; none when the held prop's table has no entry for the partner.
std::optional<Mechanic> MechanicOf(const Prop& held, const Object& partner);

}  // namespace tare
