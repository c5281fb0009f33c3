#include "engine/audio/Audio.h"

#include <algorithm>

namespace tare {

// ---------------------------------------------------------------- clips

std::shared_ptr<const AudioClip> AudioSystem::FindClip(const std::string& name) const {
  for (const auto& c : clips_)
    if (c->name == name) return c;
  return nullptr;
}

// A clip of a name already known replaces the old one.
void AudioSystem::AddClip(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  for (auto& c : clips_)
    if (c->name == clip->name) {
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

// ---------------------------------------------------------------- recording backend

namespace {
std::string ClipName(const AudioSource& s) {
  return s.clip ? s.clip->name : s.clipName;
}
}  // namespace

// Times are the backend's clock as of its last Update (the end of the
// previous frame), so a play and the check that it has ended use one clock.
void RecordingAudio::Play(AudioSource& s) {
  log.push_back({ClipName(s), "play", now_});
  for (Voice& v : voices_)
    if (v.source == &s) {
      v.started = now_;
      v.paused = false;
      return;
    }
  voices_.push_back({&s, now_, false});
}

void RecordingAudio::Pause(AudioSource& s) {
  if (!IsPlaying(s)) return;
  log.push_back({ClipName(s), "pause", now_});
  for (Voice& v : voices_)
    if (v.source == &s) v.paused = true;
}

void RecordingAudio::Stop(AudioSource& s) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; });
  if (it == voices_.end()) return;
  if (it->paused || IsPlaying(s)) log.push_back({ClipName(s), "stop", now_});
  voices_.erase(it);
}

// A destroyed source falls silent without a "stop" entry: nobody stopped the cue.
void RecordingAudio::Release(AudioSource& s) {
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; }),
      voices_.end());
}

// Looping sources, and clips of unknown length (duration <= 0), sound until
// stopped; others until their duration has passed.
bool RecordingAudio::IsPlaying(const AudioSource& s) const {
  for (const Voice& v : voices_) {
    if (v.source != &s) continue;
    if (v.paused) return false;
    const double duration = s.clip ? s.clip->duration : 0.0;
    return s.loop || duration <= 0.0 || now_ - v.started < duration;
  }
  return false;
}

std::vector<std::string> RecordingAudio::Played() const {
  std::vector<std::string> out;
  for (const AudioLogEntry& e : log)
    if (e.action == "play") out.push_back(e.clip);
  return out;
}

std::vector<std::string> RecordingAudio::Playing() const {
  std::vector<std::string> out;
  for (const Voice& v : voices_)
    if (IsPlaying(*v.source)) out.push_back(ClipName(*v.source));
  return out;
}

// ---------------------------------------------------------------- source

void AudioSource::Declare(Fields& f) {
  Component::Declare(f);
  f("clipName", clipName);
  f("volume", volume);
  f("pitch", pitch);
  f("loop", loop);
}

void AudioSource::OnDestroy() {
  world().audio().Release(*this);
}

void AudioSource::Play() {
  if (!clip && !clipName.empty()) clip = world().audio().FindClip(clipName);
  world().audio().Play(*this);
}

void AudioSource::Pause() {
  world().audio().Pause(*this);
}
void AudioSource::Stop() {
  world().audio().Stop(*this);
}
bool AudioSource::isPlaying() const {
  return world().audio().IsPlaying(*this);
}

}  // namespace tare
