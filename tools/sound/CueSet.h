#pragma once
// The game's cues as the player hears them: each recipe of
// content/audio/cues.json synthesised and scaled by the volume its entry in
// the scene's audio manager plays it at.

#include <string>
#include <vector>

namespace tare::sound {

struct Cue {
  std::string name;  // the cue name (the audio manager's entry)
  std::string clip;  // the recipe's name
  float volume = 1.f;
  bool loop = false;
  std::vector<float> samples;  // mono at 44.1 kHz, volume applied
};

// Every entry of the scene's audio manager, rendered. False with "file:/path:
// problem" when the scene or the recipes cannot be read or a recipe fails.
bool RenderCues(const std::string& contentDir, std::vector<Cue>* out, std::string* error);

}  // namespace tare::sound
