#pragma once
// Base of the manager components: in each world, the first object of a type
// that is created becomes the type's Instance there; a later one destroys its
// own object and is never registered. The instances live in the world's game
// context, so a search world has managers of its own (or none).

#include "engine/scene/Scene.h"
#include "game/core/GameContext.h"

namespace tare {

namespace detail {
template <class T>
inline constexpr char kInstanceKey = 0;  // its address names T
}  // namespace detail

template <class T>
class Singleton : public Component {
 public:
  // The registered object of type T in `world`, or empty before registration.
  static Ref<T> Instance(World& world) { return Ref<T>(static_cast<T*>(Slot(world).getBase())); }

  void OnCreate() override {
    ComponentRef& slot = Slot(world());
    if (slot.getBase()) {
      world().Destroy(object());
      return;
    }
    slot = ComponentRef(static_cast<T*>(this));
  }

  // True when this component is its world's registered instance.
  bool IsInstance() const { return Slot(world()).getBase() == static_cast<const T*>(this); }

 private:
  static ComponentRef& Slot(World& world) {
    return GameContext::Of(world).InstanceSlot(&detail::kInstanceKey<T>);
  }
};

}  // namespace tare
