// The software mixer behind offline sessions: what the OpenAL backend hands
// to the device, summed here into one track. A play starts where the track
// ends now (the clock of the last Update, as the device's clock would be), a
// stop silences at once; the music's gain applies from the next mixed
// sample, as the OpenAL source's gain does.

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"

namespace tare {

namespace {

constexpr int kMixRate = 44100;

// A clip's length in samples: its samples, or, for a clip whose samples were
// never made (a recipe the synthesis refused), its silent duration.
double MixClipLength(const AudioClip& clip) {
  return std::max(static_cast<double>(clip.samples.size()),
                  std::floor(static_cast<double>(clip.duration) * kMixRate));
}

}  // namespace

void MixingAudio::Play(AudioSource& s) {
  MakeSamples(s.clip.get());
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; });
  if (it == voices_.end()) {
    voices_.push_back({&s, nullptr});
    it = voices_.end() - 1;
  }
  it->clip = s.clip;
  it->position = 0.0;
  it->paused = false;
  it->peak = s.clip ? PeakOf(*s.clip) : 0.f;
  it->busGain = -1.f;
}

void MixingAudio::Pause(AudioSource& s) {
  for (Voice& v : voices_)
    if (v.source == &s) v.paused = true;
}

void MixingAudio::Stop(AudioSource& s) {
  Release(s);
}

void MixingAudio::Release(AudioSource& s) {
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; }),
      voices_.end());
}

// As the recording backend times them: a loop, or a clip of no known length,
// sounds until it is stopped.
bool MixingAudio::Sounding(const Voice& v) const {
  if (v.paused || !v.clip) return false;
  const double length = MixClipLength(*v.clip);
  return v.source->loop || length <= 0.0 || v.position < length;
}

float MixingAudio::BusGain() const {
  double squares = 0.0;
  int sounding = 0;
  for (const Voice& v : voices_)
    if (Sounding(v)) {
      const double p = v.peak * std::max(0.f, v.source->volume);
      squares += p * p;
      ++sounding;
    }
  return CueBusGain(sounding, squares);
}

bool MixingAudio::IsPlaying(const AudioSource& s) const {
  for (const Voice& v : voices_)
    if (v.source == &s) return Sounding(v);
  return false;
}

void MixingAudio::Update(double unscaledTime) {
  MixUntil(static_cast<size_t>(std::llround(std::max(0.0, unscaledTime) * kMixRate)));
}

// Each voice reads its clip at its pitch (linear interpolation between
// samples), wrapping when it loops; the music is rendered only while it
// plays, so after a pause it carries on where it was.
void MixingAudio::MixUntil(size_t end) {
  if (end <= mix_.size()) return;
  const size_t from = mix_.size(), count = end - from;
  mix_.resize(end, 0.f);
  float* out = mix_.data() + from;
  if (muted_) return;
  size_t sounded = 0;
  // A voice that was sounding moves to the new bus gain over the chunk (as
  // the device ramps a changed gain); one that starts, starts at it.
  const float bus = BusGain();
  for (Voice& v : voices_) {
    if (!Sounding(v)) continue;
    const AudioClip& clip = *v.clip;
    const double length = MixClipLength(clip);
    if (length <= 0.0) continue;  // nothing to hear
    const double step = std::clamp(static_cast<double>(v.source->pitch), 0.01, 8.0);
    const float volume = std::max(0.f, v.source->volume);
    const float from = v.busGain < 0.f ? bus : v.busGain;
    v.busGain = bus;
    for (size_t i = 0; i < count; ++i) {
      const float gain =
          volume * (from + (bus - from) * static_cast<float>(i + 1) / static_cast<float>(count));
      if (v.position >= length) {
        if (!v.source->loop) break;
        v.position = std::fmod(v.position, length);
      }
      const size_t at = static_cast<size_t>(v.position);
      const double frac = v.position - static_cast<double>(at);
      const size_t n = clip.samples.size();
      const double a = at < n ? clip.samples[at] : 0.0;
      const double b = at + 1 < n ? clip.samples[at + 1] : v.source->loop && n > 0 ? clip.samples[0] : 0.0;
      out[i] += static_cast<float>((a + (b - a) * frac) * gain);
      v.position += step;
      sounded = std::max(sounded, i + 1);
    }
  }
  cueSamples_ += sounded;
  MusicStream* music = MusicPlaying() ? Music() : nullptr;
  if (!music) return;
  chunk_.assign(count, 0.f);
  music->Render(chunk_.data(), count);
  for (size_t i = 0; i < count; ++i) out[i] += chunk_[i] * std::max(0.f, musicGain_);
}

}  // namespace tare
