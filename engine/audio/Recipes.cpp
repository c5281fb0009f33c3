// Cue recipes: content/audio/cues.json names every cue with a short recipe.
// Headless runs need only the name and the length (the recording backend
// times plays by it); the synthesis (Synth.cpp) makes the samples later,
// spread over the frames after the first or at a cue's first play.

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Files.h"

namespace tare {

namespace {

// The recipe and score files are content: only a regular file of a bounded
// size is read (a FIFO or /dev/zero would hang the start or fill memory).
constexpr size_t kSoundFileBytes = 4 * 1024 * 1024;

bool ReadSoundFile(const std::string& file, std::string* text, std::string* why) {
  std::string reason;
  const FileRead read = ReadRegularFile(file, kSoundFileBytes, text, &reason);
  if (read == FileRead::Good) return true;
  *why = read == FileRead::Missing ? "there is no file" : reason;
  return false;
}

// A recipe's problem, or "" when it is usable.
std::string RecipeProblem(const nlohmann::json& recipe) {
  if (!recipe.is_object()) return "a recipe is an object like {\"duration\": 0.5, \"kind\": \"shot\"}";
  const auto duration = recipe.find("duration");
  if (duration == recipe.end() || !duration->is_number())
    return "\"duration\" (seconds, a number) is missing";
  const double d = duration->get<double>();
  if (!std::isfinite(d) || d <= 0.0 || d > 60.0)
    return "\"duration\" must be more than 0 and at most 60 seconds";
  const auto kind = recipe.find("kind");
  if (kind == recipe.end() || !kind->is_string() || kind->get<std::string>().empty())
    return "\"kind\" (\"shot\" or \"loop\") is missing";
  return "";
}

}  // namespace

bool LoadClipRecipes(AudioSystem& audio, const std::string& file, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = file + ": " + message;
    return false;
  };
  std::string text, why;
  if (!ReadSoundFile(file, &text, &why)) return fail("cannot read the cue recipes (" + why + ")");
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object()) return fail("expected an object of cue name -> recipe");
  std::string firstProblem;
  for (const auto& [name, recipe] : root.items()) {
    const std::string problem = RecipeProblem(recipe);
    if (!problem.empty()) {
      if (firstProblem.empty()) firstProblem = file + ":/" + name + ": " + problem;
      continue;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->duration = recipe["duration"].get<float>();
    // A recipe that does not read still gives a silent clip of its length.
    // The samples of a good one are made later, when the backend wants them.
    std::string synthProblem;
    const bool good = CheckClipRecipe(recipe, &synthProblem);
    if (!good && firstProblem.empty()) firstProblem = file + ":/" + name + synthProblem;
    if (good && audio.WantsSamples())
      audio.AddPendingClip(std::move(clip), std::make_shared<const nlohmann::json>(recipe),
                           file + ":/" + name);
    else
      audio.AddClip(std::move(clip));
  }
  if (firstProblem.empty()) return true;
  if (error) *error = firstProblem;
  return false;
}

bool LoadMusicScore(AudioSystem& audio, const std::string& file, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = file + ": " + message;
    return false;
  };
  std::string text, why;
  if (!ReadSoundFile(file, &text, &why)) return fail("cannot read the music's score (" + why + ")");
  auto score = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
  if (score->is_discarded()) return fail("not valid JSON");
  std::string problem;
  if (!MusicStream::Create(*score, &problem)) {
    if (error) *error = file + (problem.rfind("/", 0) == 0 ? ":" : "") + problem;
    return false;
  }
  audio.SetMusicScore(std::move(score));
  return true;
}

}  // namespace tare
