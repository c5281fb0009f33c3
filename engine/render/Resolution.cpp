/*
 * Judges frame times in windows of twenty accepted intervals: a full window may move the scale by
 * one step and then starts afresh, while the hold runs down on every accepted interval.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

float Quantise(float s) {
  return std::clamp(std::round(s * 20.f) / 20.f, ResolutionScale::kMin, ResolutionScale::kMax);
}

}  // namespace

float ResolutionScale::ForPixels(int width, int height) {
  const double pixels = double(std::max(1, width)) * double(std::max(1, height));
  // Rounded down, so the budget holds.
  const float s = float(std::sqrt(kPixelBudget / pixels));
  // 1280 x 720 gives sqrt(600000 / 921600) = 0.807, so 0.8. kMin outranks the budget for very
  // large screens.
  return std::clamp(std::floor(s * 20.f) / 20.f, kMin, kMax);
}

void ResolutionScale::Reset(float start) {
  value_ = Quantise(start);
  sum_ = 0.0;
  count_ = 0;
  hold_ = 0.0;
}

float ResolutionScale::Update(double seconds) {
  // The negated comparison also turns away NaN, which would spoil the window's mean.
  if (!(seconds > 0.0) || seconds > 0.1) return value_;
  sum_ += seconds;
  hold_ = std::max(0.0, hold_ - seconds);
  if (++count_ < kWindow) return value_;
  const double mean = sum_ / count_;
  sum_ = 0.0;
  count_ = 0;
  if (mean > kSlow && value_ > kMin) {
    value_ = Quantise(value_ - 0.1f);
    hold_ = kHoldAfterDrop;
  } else if (mean < kFast && hold_ <= 0.0 && value_ < kMax) {
    value_ = Quantise(value_ + 0.05f);
  }
  return value_;
}

}  // namespace tare::render
