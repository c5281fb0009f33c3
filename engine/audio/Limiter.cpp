// The music's master limiter. Over the look-ahead the gain needed for each
// sample (ceiling / |sample|, at most 1) is taken at its lowest, held, let
// back up with the release, and averaged over the look-ahead again: the
// average at a peak is never above what that peak needs, and the gain moves
// in ramps instead of steps, so nothing clicks.

#include <cmath>

#include "engine/audio/SynthParts.h"

namespace tare::synth {

Limiter::Limiter(double ceiling, double lookAheadSeconds, double releaseSeconds)
    : ceiling_(ceiling),
      release_(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 1e-3) * kRate))),
      span_(std::max<size_t>(1, static_cast<size_t>(lookAheadSeconds * kRate))),
      delayed_(span_, 0.0),
      gains_(span_, 1.0),
      sum_(static_cast<double>(span_)) {}

double Limiter::Process(double in) {
  const size_t now = at_++;
  const double need = std::fabs(in) > ceiling_ ? ceiling_ / std::fabs(in) : 1.0;
  while (head_ < window_.size() && window_.back().second >= need) window_.pop_back();
  window_.emplace_back(now, need);
  // The window holds the needs of the last span_ samples, lowest first.
  while (window_[head_].first + span_ <= now) ++head_;
  if (head_ > 4096) {
    window_.erase(window_.begin(), window_.begin() + static_cast<long>(head_));
    head_ = 0;
  }
  held_ = std::min(window_[head_].second, held_ + release_ * (1.0 - held_));
  // The held gains and the input of the last span_ samples; the sample that
  // leaves is the one the oldest of those gains was held for.
  const size_t slot = now % span_;
  sum_ += held_ - gains_[slot];
  gains_[slot] = held_;
  delayed_[slot] = in;
  return delayed_[(now + 1) % span_] * (sum_ / static_cast<double>(span_));
}

}  // namespace tare::synth
