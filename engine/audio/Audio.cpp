/*
 * Clips can be registered before their samples exist: such a clip waits in a queue that Frame
 * works off in small steps and that MakeSamples or MakeAllClips finishes at once. The clip object
 * is shared, so samples filled in later reach whoever already holds it. The music stream is built
 * from its score at first use and then kept. The recording backend holds one voice per source and
 * judges what sounds by the clock of its last Update. A source finds its clip by name when it is
 * played and hands itself to the world's audio system.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tare {

// ---------------------------------------------------------------- clips

struct AudioSystem::Pending {
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<const nlohmann::json> recipe;
  std::string where;
  std::unique_ptr<ClipJob> job;  // made at the first step
};

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

void AudioSystem::AddPendingClip(std::shared_ptr<AudioClip> clip,
                                 std::shared_ptr<const nlohmann::json> recipe, std::string where) {
  if (!clip || !recipe) return;
  // Must come before the moves below, which leave clip empty.
  AddClip(clip);
  pending_.push_back(
      std::make_unique<Pending>(Pending{std::move(clip), std::move(recipe), std::move(where), nullptr}));
}

// Finishes one pending clip and forgets it. A recipe that reads but makes no
// usable sound leaves its clip silent with its length, and says why once.
void AudioSystem::Complete(size_t index) {
  Pending& p = *pending_[index];
  if (!p.job) p.job = std::make_unique<ClipJob>(*p.recipe);
  AudioClip made;
  std::string error;
  // Frame may have rendered some layers already; Finish does the rest. Only the samples are taken
  // over, so the clip keeps its name and duration.
  if (p.job->Finish(&made, &error))
    p.clip->samples = std::move(made.samples);
  else
    LogError(p.where + error + " (the cue stays silent)");
  // Destroys the entry p refers to, so nothing may use p after this.
  pending_.erase(pending_.begin() + static_cast<long>(index));
}

void AudioSystem::MakeSamples(const AudioClip* clip) {
  if (!clip || !WantsSamples()) return;
  // Returning straight from the call matters: Complete erases entry i, which shifts the ones
  // behind it.
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i]->clip.get() == clip) return Complete(i);
}

// Ends even when recipes fail, since Complete drops its entry either way.
void AudioSystem::MakeAllClips() {
  while (!pending_.empty()) Complete(0);
}

void AudioSystem::SetMusicScore(std::shared_ptr<const nlohmann::json> score) {
  musicScore_ = std::move(score);
  // The old stream and the old failure both belong to the previous score; clearing them lets
  // Music() try the new one.
  music_.reset();
  musicFailed_ = false;
}

MusicStream* AudioSystem::Music() {
  // A failed score returns null here from then on, so its problem is logged once and not at every
  // call.
  if (music_ || musicFailed_ || !musicScore_) return music_.get();
  std::string error;
  music_ = MusicStream::Create(*musicScore_, &error);
  if (!music_) {
    musicFailed_ = true;
    LogError("the music's score" + error + " (the music stays silent)");
  }
  return music_.get();
}

void AudioSystem::Frame(double unscaledTime) {
  Update(unscaledTime);
  // The counter comes first in the condition so that it advances in every call, with or without
  // pending clips.
  if (frames_++ == 0 || pending_.empty() || !WantsSamples()) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  // The budget is checked between steps, so a frame makes at least one and may overrun by part of
  // one: with 2 ms steps, a second starts at 2 ms and the loop ends at 4.
  do {
    Pending& p = *pending_.front();
    if (!p.job) p.job = std::make_unique<ClipJob>(*p.recipe);
    if (!p.job->Step()) Complete(0);
  } while (!pending_.empty() && spent() < kSynthesisBudgetMs);
}

float AudioSystem::CueBusGain(int sounding, double peakSquares) {
  // Also keeps a sum of zero away from the division. Two cues peaking at 0.6 give 0.72, whose root
  // is about 0.85, so each plays at about 0.59.
  if (sounding < 2 || peakSquares <= kCueHeadroom * kCueHeadroom) return 1.f;
  return static_cast<float>(kCueHeadroom / std::sqrt(peakSquares));
}

float AudioSystem::PeakOf(const AudioClip& clip) {
  float peak = 0.f;
  for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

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
      // Sources that already hold the old clip keep it; only later lookups get the new one.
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
  // A source played again restarts its voice, so it is never listed twice.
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
  // IsPlaying is false for a paused voice, hence the extra test. A cue that has run out is dropped
  // without an entry.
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
    // A clip of 0.5 s started at 2.0 still sounds at 2.25 and no longer at 2.5; pitch is not
    // counted.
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
  // A name not found leaves clip null, so the next play looks again; the backend is called either
  // way.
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
