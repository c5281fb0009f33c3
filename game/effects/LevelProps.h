#pragma once
// The props of the current level, active or not, in scene order, which the
// presentation's components walk several times a frame: found by one walk of
// the level (a type test of every component under it) and kept while the
// scene keeps its shape (World::shapeVersion) and the level stays current.

#include <memory>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/play/Prop.h"

namespace tare {

class LevelProps : public WorldExtension {
 public:
  using List = std::vector<Ref<Prop>>;
  static LevelProps& Of(World& world) { return world.Extension<LevelProps>(); }
  // The props under `level`'s object. Shared, so a walk keeps its list when a
  // callback changes the scene and the next call makes a new one; handles,
  // so a prop destroyed meanwhile reads as null.
  std::shared_ptr<const List> Under(const Object& level);

 private:
  std::shared_ptr<const List> props_;
  const Object* level_ = nullptr;
  uint64_t shape_ = 0;
};

}  // namespace tare
