#include "game/feedback/AudioManager.h"

#include "game/feedback/Cues.h"

namespace tare {

void AudioType::Declare(Fields& f) {
  f("clip", clip);
  f("name", name);
  f("volume", volume);
  f("pitch", pitch);
  f("isLoop", isLoop);
}

void AudioManager::Declare(Fields& f) {
  Singleton::Declare(f);
  f("audioTypes", audioTypes);
}

// One source per cue on this manager's own object, made once and reused. A
// clip the audio system does not know stays null: the source then plays by
// its recipe name.
void AudioManager::OnFirstFrame() {
  for (AudioType& entry : audioTypes) {
    AudioSource& src = object().Add<AudioSource>();
    src.clipName = entry.clip;
    src.clip = world().audio().FindClip(entry.clip);
    src.volume = entry.volume;
    src.pitch = entry.pitch;
    src.loop = entry.isLoop;
    src.Stop();
    entry.source = &src;
  }
}

// Starts the cue from the beginning, also when it is sounding already.
void AudioManager::Play(const std::string& name) {
  if (!cue::SoundOn(world())) return;
  if (AudioType* entry = Find(name)) entry->source->Play();
}

void AudioManager::Pause(const std::string& name) {
  if (AudioType* entry = Find(name)) entry->source->Pause();
}

void AudioManager::Stop(const std::string& name) {
  if (AudioType* entry = Find(name)) entry->source->Stop();
}

void AudioManager::StopAll() {
  for (AudioType& entry : audioTypes)
    if (entry.source) entry.source->Stop();
}

// The first entry of that name wins; null when there is none, or when its
// source does not exist yet (before the first-frame step).
AudioType* AudioManager::Find(const std::string& name) {
  for (AudioType& entry : audioTypes) {
    if (entry.name != name) continue;
    return entry.source ? &entry : nullptr;
  }
  return nullptr;
}

}  // namespace tare
