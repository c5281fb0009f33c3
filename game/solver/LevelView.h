#pragma once
// What the solver reads from a level copy in play (active in the sandbox):
// its props in tree order, what tells its state apart from others, the
// drags the rules allow, and names for moves as the driver takes them.

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/core/Map.h"
#include "game/play/Mechanic.h"
#include "game/play/Prop.h"
#include "game/solver/Move.h"

namespace tare::solver {

class LevelView {
 public:
  explicit LevelView(Object& root);

  Object& root() const { return root_; }
  Map* map() const { return map_; }
  int32_t target() const { return map_ ? map_->passLevelCondition : 0; }
  // Every object under the root carrying a prop (a partner such as the
  // burner too), in tree order: moves index this list.
  const std::vector<Object*>& props() const { return props_; }
  Prop& prop(int i) const { return *props_[static_cast<size_t>(i)]->Get<Prop>(); }

  // The props' places, names, shown flags, weights, bounds, scale flags,
  // touchable colliders and declared flags (a fire burning, a pan boiled
  // dry): two copies with the same key play the same from here on.
  // `flagAt` receives where each prop's scale flag ('o' or '-') sits in it.
  std::string Key(std::vector<size_t>* flagAt = nullptr) const;
  // A prop the player can pick up: shown, touchable, on the pick layer, free.
  bool Pickable(int i) const;
  // The drags onto partners: every pickable prop onto every touchable
  // partner that its class's table names, wherever the partner lies (one on
  // the scale cannot be reached: the scale's trigger takes the held prop first).
  std::vector<Move> PartnerMoves() const;
  // What the scale counts: the weights of the props on it.
  int32_t ScaleTotal() const;
  // The interaction kind of a move ("pour" ...), or kScaleKind.
  std::string KindOf(const Move& move) const;
  // The mechanic a move plays from this state (Mechanic::Scale for scale moves).
  Mechanic MechanicOf(const Move& move) const;

  // A recorded move [FROM, TO] as the driver takes it ("scale" or FROM again
  // for the scale), from this state; false with the reason when a name does
  // not name one shown prop.
  bool Resolve(const std::pair<std::string, std::string>& named, Move* move, std::string* error) const;
  // The move as the driver's `drag` takes it: [FROM, TO].
  std::pair<std::string, std::string> Named(const Move& move,
                                            const std::vector<std::string>& reserved = {}) const;

  // Below the root, as "A/B#2".
  std::string PathOf(int i) const;
  // The shortest name or path suffix that names this prop alone among the
  // level's objects and `reserved` (paths of objects outside the level, as
  // "Root/A/B").
  std::string DriverName(int i, const std::vector<std::string>& reserved = {}) const;

  // The physics layer that the drag input picks props on.
  static constexpr int kPickLayer = 6;

  bool Shown(const Object& o) const;
  static bool Touchable(Object& o);

 private:
  Object& root_;
  Map* map_ = nullptr;
  std::vector<Object*> props_;
};

}  // namespace tare::solver
