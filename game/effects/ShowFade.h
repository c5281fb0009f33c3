#pragma once
// UI the game shows and hides at once, drawn easing in and out. A target
// that comes into sight fades in over `inSeconds`; one the game deactivates
// while its parent stays in sight lingers, drawn only, and fades out over
// `outSeconds`, then the view is still again. Both ease out (quick to answer
// the tap, gentle to settle), and a reversal carries on from the opacity
// drawn. The targets' activity, their touches and every driver answer stay
// as the game sets them: only their presentations' opacity and linger change.

#include <algorithm>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class ShowFade : public Component {
  TARE_COMPONENT(ShowFade)
  std::vector<ObjRef> targets;
  float inSeconds = 0.2f;   // 0: shown at once
  float outSeconds = 0.2f;  // 0: gone at once

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;
  // The opacity the target at `index` is drawn with now, its own (0 before
  // it was ever looked at).
  float drawn(size_t index) const { return index < _alpha.size() ? std::max(0.f, _alpha[index]) : 0.f; }

 private:
  float Follow(Object& target, float alpha, float dt) const;
  std::vector<float> _alpha;  // per target; below 0 until first looked at
};

}  // namespace tare
