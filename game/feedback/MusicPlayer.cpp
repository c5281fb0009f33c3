#include "game/feedback/MusicPlayer.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/time/Time.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/Cues.h"

namespace tare {

namespace {

bool AnyCueSounding(World& world) {
  AudioManager* audio = AudioManager::Instance(world).get();
  if (!audio) return false;
  return std::any_of(audio->audioTypes.begin(), audio->audioTypes.end(),
                     [](const AudioType& t) { return t.source && t.source->isPlaying(); });
}

float Approach(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

}  // namespace

void MusicPlayer::Declare(Fields& f) {
  Component::Declare(f);
  f("volume", volume);
  f("duckedVolume", duckedVolume);
  f("duckTime", duckTime);
  f("recoverTime", recoverTime);
  f("fadeTime", fadeTime);
}

// Switched on, the music starts (or carries on) at once and eases to its
// level; switched off it fades and then stops. A cue pulls it down at once
// and it comes back slowly. Late in the frame, so that a cue the frame's
// routines started dips the music in the same frame, before the cue's first
// peak can land on the music at its full level. Unscaled time: a paused game
// still hears its music settle.
void MusicPlayer::OnLateFrame() {
  AudioSystem& audio = world().audio();
  const float dt = static_cast<float>(world().clock().unscaledDeltaTime);
  const bool on = cue::SoundOn(world());
  const float target = !on ? 0.f : AnyCueSounding(world()) ? duckedVolume : volume;
  const bool falling = target < level_;
  const float seconds = !on ? fadeTime : falling ? duckTime : recoverTime;
  const float span = on && falling ? volume - duckedVolume : volume;
  level_ = Approach(level_, target, seconds > 0.f ? dt * span / seconds : 1.f);
  audio.SetMusicGain(level_);
  if (on)
    audio.PlayMusic();
  else if (level_ <= 0.f)
    audio.StopMusic();
}

}  // namespace tare
