#pragma once
// Named audio cues. Starting a cue needs the sound switch on; pausing and
// stopping are always allowed. Each cue gets its own source at start-up.

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/core/Singleton.h"

namespace tare {

struct AudioType {
  Ref<AudioSource> source;  // created at start-up, not authored
  std::string clip;         // the sound recipe's name
  std::string name;
  float volume = 1.f;
  float pitch = 1.f;
  bool isLoop = false;
  void Declare(Fields& f);
};

class AudioManager : public Singleton<AudioManager> {
  TARE_COMPONENT(AudioManager)
  std::vector<AudioType> audioTypes;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void Play(const std::string& name);
  void Pause(const std::string& name);
  void Stop(const std::string& name);
  void StopAll();

 private:
  AudioType* Find(const std::string& name);
};

}  // namespace tare
