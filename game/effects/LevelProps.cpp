/*
 * Gathers a level's props depth first, each object before its children, and reuses the list until
 * the level or the scene's shape version differs.
 */
#include "game/effects/LevelProps.h"

namespace tare {

namespace {

void CollectLevelProps(const Object& o, LevelProps::List& out) {
  for (const auto& c : o.components())
    if (auto* prop = dynamic_cast<Prop*>(c.get())) out.emplace_back(prop);
  for (const Object* child : o.children()) CollectLevelProps(*child, out);
}

}  // namespace

std::shared_ptr<const LevelProps::List> LevelProps::Under(const Object& level) {
  const uint64_t shape = level.world().shapeVersion();
  // level_ is only compared, never dereferenced, so it may outlive its object.
  if (props_ && level_ == &level && shape_ == shape) return props_;
  auto props = std::make_shared<List>();
  CollectLevelProps(level, *props);
  props_ = std::move(props);
  level_ = &level;
  shape_ = shape;
  return props_;
}

}  // namespace tare
