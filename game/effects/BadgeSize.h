#pragma once
// Every weight badge reads at one size: a prop drawn larger in a level (its
// object scaled so that it reads on a small phone) or modelled at another
// scale (its prefab's root scaled, its badge scaled back) keeps a badge, bar
// and preview the size of every other prop's. A badge is authored at world
// scale 1; drawn only, its presentation scale undoes whatever the objects
// above it and its own scale make of that.

#include "engine/scene/Scene.h"

namespace tare {

class BadgeSize : public Component {
  TARE_COMPONENT(BadgeSize)

  void OnLateFrame() override;
};

}  // namespace tare
