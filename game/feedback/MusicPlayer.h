#pragma once
// The music bed under the cues: it plays while the sound switch is on, and
// dips while any cue sounds so that the cues read over it. It changes
// nothing the game decides; it only steers the audio system's music.

#include "engine/scene/Scene.h"

namespace tare {

class MusicPlayer : public Component {
  TARE_COMPONENT(MusicPlayer)
  float volume = 1.f;         // the music's level with no cue sounding
  float duckedVolume = 0.5f;  // its level while a cue sounds (0.5: -6 dB)
  float duckTime = 0.01f;     // seconds to dip when a cue starts: at once, under its first sound
  float recoverTime = 0.6f;   // seconds to come back after the last cue ends
  float fadeTime = 0.4f;      // seconds to fade out when the switch goes off

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  float level() const { return level_; }

 private:
  float level_ = 0.f;  // the level applied now
};

}  // namespace tare
