/*
 * Renders the scene's sound entries to samples. RenderCues parses the scene and the recipe file,
 * takes the first `audioTypes` list found among the top-level objects, and synthesises one cue per
 * entry, in the list's order. The first failure ends the run with a message, and cues appended
 * before it stay in `out`.
 */
#include "tools/sound/CueSet.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"

namespace tare::sound {

namespace {

using nlohmann::json;

bool ReadJson(const std::string& file, json* out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = file + ": cannot read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  *out = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  // With exceptions turned off, a syntax error comes back as a discarded value, so it has to be
  // tested for.
  if (out->is_discarded()) {
    *error = file + ": not valid JSON";
    return false;
  }
  return true;
}

// The audio manager's entries in the scene: [{"clip", "name", "volume", "isLoop"}, ...].
const json* AudioTypes(const json& scene) {
  // The result points into `scene`, so the caller must keep that document alive and unchanged
  // while using it.
  const json* objects = scene.contains("objects") ? &scene["objects"] : nullptr;
  if (!objects || !objects->is_array()) return nullptr;
  for (const json& o : *objects) {
    if (!o.contains("components")) continue;
    for (const json& c : o["components"])
      if (c.value("type", "") == "AudioManager" && c.contains("audioTypes")) return &c["audioTypes"];
  }
  return nullptr;
}

}  // namespace

bool RenderCues(const std::string& contentDir, std::vector<Cue>* out, std::string* error) {
  json scene, recipes;
  const std::string sceneFile = contentDir + "/scene.json", cueFile = contentDir + "/audio/cues.json";
  if (!ReadJson(sceneFile, &scene, error) || !ReadJson(cueFile, &recipes, error)) return false;
  const json* types = AudioTypes(scene);
  if (!types || !types->is_array()) {
    *error = sceneFile + ": no AudioManager with audioTypes";
    return false;
  }
  for (const json& t : *types) {
    Cue cue;
    cue.name = t.value("name", "");
    cue.clip = t.value("clip", "");
    cue.volume = t.value("volume", 1.f);
    cue.loop = t.value("isLoop", false);
    if (!recipes.contains(cue.clip)) {
      *error = cueFile + ": no recipe \"" + cue.clip + "\" for the cue " + cue.name;
      return false;
    }
    AudioClip clip;
    std::string problem;
    if (!SynthesizeClip(recipes[cue.clip], &clip, &problem)) {
      *error = cueFile + ":/" + cue.clip + problem;
      return false;
    }
    cue.samples = std::move(clip.samples);
    // The volume is baked in here, so it must not be applied again on playback: a sample of 0.5 at
    // volume 0.4 is stored as 0.2.
    for (float& s : cue.samples) s *= cue.volume;
    out->push_back(std::move(cue));
  }
  return true;
}

}  // namespace tare::sound
