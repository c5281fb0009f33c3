/*
 * Drives a world in fixed 0.01 s frames, by count or by seconds.
 */
#include "tests/support/TestSupport.h"

#include <cmath>

#include "engine/time/Time.h"

namespace tare::test {

void Step(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Frame(0.01);
}

void StepSeconds(World& world, double seconds) {
  // Rounded, because the quotient can land just under a whole number and a plain cast would lose a
  // frame.
  const int frames = static_cast<int>(std::lround(seconds / 0.01));
  Step(world, frames);
}

}  // namespace tare::test
