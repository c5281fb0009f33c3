/*
 * Answers questions about the scale and about touch from the arguments alone, keeping no state and
 * changing nothing. Both Pickable and Reaches rest on Touchable, so they agree on which objects
 * have a usable box.
 */
#include "game/play/Rules.h"

#include <algorithm>
#include <limits>

#include "engine/physics/Physics.h"
#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/play/Prop.h"

namespace tare::rules {

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Verdict Judge(int32_t total, int32_t target) {
  if (total < target) return Verdict::Going;
  return total == target ? Verdict::Win : Verdict::Fail;
}

PlatePose PoseOnPlate(const Prop& p, const Map* level, size_t count) {
  const size_t id = static_cast<size_t>(p.id);
  // A negative id would turn into a huge size_t, hence the sign test on p.id itself. With 3
  // entries in both lists, id 2 is slotted and id 3 falls through.
  if (count > 1 && level && p.id >= 0 && id < level->propsPos.size() && id < level->propsRotate.size())
    return {level->propsPos[id], level->propsRotate[id], true};
  return {SinglePropPoint(p.onlyPosY), p.object().transform().eulerAngles(), false};
}

namespace {
const BoxCollider* EnabledBox(const Object& o) {
  // A disabled box does not end the search, so a later enabled one still counts.
  for (const auto& c : o.components())
    if (const auto* box = dynamic_cast<const BoxCollider*>(c.get()); box && box->enabled()) return box;
  return nullptr;
}
}  // namespace

bool Touchable(const Object& o) {
  return EnabledBox(o) != nullptr;
}

bool Pickable(const Object& o, bool shown) {
  const Prop* p = o.Get<Prop>();
  return p && p->isCanMove && o.layer == kPickLayer && shown && Touchable(o);
}

bool Reaches(const Prop& held, const Object& other, bool shown) {
  return &other != &held.object() && shown && other.tag == DataManager::tag_Prop && Touchable(other) &&
         held.InteractionWith(other.name);
}

}  // namespace tare::rules
