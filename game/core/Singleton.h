#pragma once
// Base of the manager components: the first object of a type that is
// created becomes the type's Instance; a later one destroys its own object
// and is never registered.

#include "engine/scene/Scene.h"

namespace tare {

template <class T>
class Singleton : public Component {
 public:
  inline static Ref<T> Instance;

  void OnCreate() override {
    if (Instance) {
      world().Destroy(object());
      return;
    }
    Instance = static_cast<T*>(this);
  }

  // True when this component is the registered instance.
  bool IsInstance() const { return Instance.get() == static_cast<const T*>(this); }
};

}  // namespace tare
