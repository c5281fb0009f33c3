/*
 * Shows the frame rate averaged over windows of at least one second of unscaled time.
 */
#include "game/effects/FPSPanel.h"

#include <cstdio>

#include "engine/time/Time.h"

namespace tare {

void FPSPanel::Declare(Fields& f) { f("FPSText", FPSText); }

void FPSPanel::OnFrame() { Tick(world().clock().unscaledDeltaTime); }

void FPSPanel::Tick(float unscaledDelta) {
  // This tick is counted below, after the check: 50 earlier ticks over 1.25 s give 40.00.
  if (time >= 1.f && frameCount >= 1.f) {
    fps = frameCount / time;
    time = 0.f;
    frameCount = 0.f;
  }
  if (Text* label = FPSText.get()) {
    // Exactly 20 is white, exactly 15 red.
    label->color = fps >= 20.f ? kWhite : (fps > 15.f ? kYellow : kRed);
    char text[32];
    std::snprintf(text, sizeof text, "FPS:%.2f", static_cast<double>(fps));
    label->text = text;
  }
  time += unscaledDelta;
  frameCount += 1.f;
}

}  // namespace tare
