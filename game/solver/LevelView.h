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

  // The props' places in the tree and names, shown, touchable and scale
  // flags, and the search state each declares (Prop::DeclareState): two
  // copies with the same key play the same from here on.
  // `flagAt` receives where each prop's scale flag ('o' or '-') sits in it.
  std::string Key(std::vector<size_t>* flagAt = nullptr) const;
  // For each prop, a group: props of one group can stand in for one another
  // as they are now, whatever lies on the scale (the same class, name and
  // state, nothing telling them apart but their names, as identical coins).
  // A prop that stands for nothing but itself is a group of its own.
  std::vector<int> Interchangeable() const;
  // `key` (with `flagAt` as Key gives it) with the scale flags of each group
  // of interchangeable props laid on the group's first members: states that
  // differ only in which of identical props lie on the scale have one such
  // key, since one plays as the other with the props' names swapped.
  static std::string Canonical(std::string key, const std::vector<size_t>& flagAt,
                               const std::vector<int>& group);
  // A prop the player can pick up (rules::Pickable).
  bool Pickable(int i) const;
  // The drags onto partners: every pickable prop onto every partner a
  // contact of it reaches (rules::Reaches), wherever the partner lies (one on
  // the scale cannot be reached: the scale's trigger takes the held prop first).
  std::vector<Move> PartnerMoves() const;
  // What a recount of the scale makes of the props on it (rules::ScaleSum).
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
  // What `wanted` names by the naming rule (NamedBy) among the level's
  // objects (by their paths from the root's name down) and `reserved` (paths
  // of objects outside the level, as "Root/A/B", hit without an object).
  struct NameHit {
    Object* object = nullptr;
    std::string path;
  };
  std::vector<NameHit> Hits(const std::string& wanted, const std::vector<std::string>& reserved = {}) const;
  // The shortest name or path suffix that names this prop alone there.
  std::string DriverName(int i, const std::vector<std::string>& reserved = {}) const;
  // Every prop's, in the order of props().
  std::vector<std::string> DriverNames(const std::vector<std::string>& reserved = {}) const;

  bool Shown(const Object& o) const;

 private:
  Object& root_;
  Map* map_ = nullptr;
  std::vector<Object*> props_;
};

}  // namespace tare::solver
