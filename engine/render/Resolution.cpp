/*
 * Adjusts two quality values to the measured frame time: the scale of the 3D scene and the pixel
 * density of the canvas. Each Update adds up frame times and decides once per window of kWindow
 * frames: down a step when the mean is slow, up a step when it is fast and the hold has run out.
 * The density drops only after a window in which the scene's scale stayed at or below
 * kCoarsestScene, so the scene gives way first.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

float Quantise(float s) {
  // Snaps to steps of 0.05, so repeated additions in Update gather no float error.
  return std::clamp(std::round(s * 20.f) / 20.f, ResolutionScale::kMin, ResolutionScale::kMax);
}

}  // namespace

float ResolutionScale::ForPixels(int width, int height) {
  const double pixels = double(std::max(1, width)) * double(std::max(1, height));
  // Rounded down, so the budget holds.
  const float s = float(std::sqrt(kPixelBudget / pixels));
  // 0.78 becomes 0.75 here, where Quantise would give 0.8. The clamp to kMin comes last and wins
  // over the budget.
  return std::clamp(std::floor(s * 20.f) / 20.f, kMin, kMax);
}

void ResolutionScale::Reset(float start) {
  value_ = Quantise(start);
  sum_ = 0.0;
  count_ = 0;
  hold_ = 0.0;
}

float ResolutionScale::Update(double seconds) {
  // The negated test also turns away NaN. A refused frame leaves the window and the hold as they
  // were.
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

namespace tare {

void PixelDensity::Reset(float deviceRatio, double width, double height) {
  hi_ = std::max(1.f, std::isfinite(deviceRatio) ? deviceRatio : 1.f);
  lo_ = std::max(1.f, hi_ * 0.5f);
  const double points = std::max(1.0, width) * std::max(1.0, height);
  // Whole steps down from the device's ratio, so the budget holds.
  float start = hi_;
  while (start - kStep >= lo_ && double(start) * double(start) * points > kPixelBudget) start -= kStep;
  value_ = start;
  sum_ = 0.0, hold_ = 0.0, holdLength_ = kHold, sinceRise_ = -1.0;
  count_ = 0;
  slowScene_ = true;
}

float PixelDensity::Update(double seconds, float sceneScale) {
  if (!(seconds > 0.0) || seconds > 0.1) return value_;
  sum_ += seconds;
  hold_ = std::max(0.0, hold_ - seconds);
  if (sinceRise_ >= 0.0) sinceRise_ += seconds;
  // One finer frame clears this for the whole window.
  slowScene_ = slowScene_ && sceneScale <= kCoarsestScene + 1e-3f;
  if (++count_ < kWindow) return value_;
  const double mean = sum_ / count_;
  const bool coarsest = slowScene_;
  sum_ = 0.0, count_ = 0, slowScene_ = true;
  if (mean > kSlow && coarsest && value_ > lo_) {
    value_ = std::max(lo_, value_ - kStep);
    // A drop soon after a rise: the device cannot afford that density.
    if (sinceRise_ >= 0.0 && sinceRise_ < 3.0) holdLength_ = std::min(kMaxHold, holdLength_ * 2.0);
    // The doubled length lasts until Reset.
    hold_ = holdLength_;
    sinceRise_ = -1.0;
  } else if (mean < kKeepsPace && hold_ <= 0.0 && value_ < hi_) {
    value_ = std::min(hi_, value_ + kStep);
    sinceRise_ = 0.0;
    hold_ = kRiseEvery;
  }
  return value_;
}

}  // namespace tare
