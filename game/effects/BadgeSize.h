#pragma once
// Every weight badge reads at one size: a prop drawn larger in a level (its
// object scaled so that it reads on a small phone) keeps a badge, bar and
// preview the size of every other prop's. Drawn only: the badge's
// presentation scale undoes what the prop's own scale does to it.

#include "engine/scene/Scene.h"

namespace tare {

class BadgeSize : public Component {
  TARE_COMPONENT(BadgeSize)

  void OnLateFrame() override;
};

}  // namespace tare
