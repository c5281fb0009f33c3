// Cue recipes and the music's score: content/audio/cues.json names every cue
// with a short recipe, content/audio/music.json is the score. Headless runs
// need only a cue's name and length (the recording backend times plays by
// it); the synthesis (Synth.cpp) makes the samples later, spread over the
// frames after the first or at a cue's first play.

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/SynthParts.h"
#include "engine/core/Files.h"

namespace tare {

namespace {

// The recipe and score files are content: only a regular file of a bounded
// size is read (a FIFO or /dev/zero would hang the start or fill memory).
constexpr size_t kSoundFileBytes = 4 * 1024 * 1024;

// The file's JSON; false with *problem set.
bool ReadSoundFile(const std::string& file, const char* what, nlohmann::json* out, std::string* problem) {
  std::string text, reason;
  const FileRead read = ReadRegularFile(file, kSoundFileBytes, &text, &reason);
  if (read != FileRead::Good) {
    *problem = std::string("cannot read ") + what + " (" +
               (read == FileRead::Missing ? "there is no file" : reason) + ")";
    return false;
  }
  *out = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (out->is_discarded()) {
    *problem = "not valid JSON";
    return false;
  }
  return true;
}

// "/layers/0/freq: out of range" -> {"/layers/0/freq", "out of range"}.
SoundProblem SplitProblem(const std::string& prefix, const std::string& error) {
  const size_t colon = error.find(": ");
  if (colon == std::string::npos) return {prefix, error};
  return {prefix + error.substr(0, colon), error.substr(colon + 2)};
}

std::string CuePointer(const std::string& name) {
  return "/" + synth::JsonReader::Escaped(name);
}

}  // namespace

bool LoadClipRecipes(AudioSystem& audio, const std::string& file, std::string* error) {
  nlohmann::json root;
  std::string problem;
  if (ReadSoundFile(file, "the cue recipes", &root, &problem) && !root.is_object())
    problem = "expected an object of cue name -> recipe";
  if (!problem.empty()) {
    if (error) *error = file + ": " + problem;
    return false;
  }
  std::string firstProblem;
  for (const auto& [name, recipe] : root.items()) {
    std::string wrong;
    const bool reads = synth::ReadsAsRecipe(recipe, &wrong);
    if (!reads && firstProblem.empty()) firstProblem = file + ":" + CuePointer(name) + wrong;
    // A recipe that does not read still gives a silent clip of its length,
    // when it has one. The samples of a good one are made later, when the
    // backend wants them.
    const double seconds = synth::RecipeSeconds(recipe);
    if (!reads && seconds <= 0.0) continue;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->duration = static_cast<float>(seconds);
    if (reads && audio.WantsSamples())
      audio.AddPendingClip(std::move(clip), std::make_shared<const nlohmann::json>(recipe),
                           file + ":" + CuePointer(name));
    else
      audio.AddClip(std::move(clip));
  }
  if (firstProblem.empty()) return true;
  if (error) *error = firstProblem;
  return false;
}

std::vector<SoundProblem> CheckClipRecipeFile(const std::string& file, bool synthesise) {
  nlohmann::json root;
  std::string problem;
  if (!ReadSoundFile(file, "the cue recipes", &root, &problem)) return {{"", problem}};
  if (!root.is_object()) return {{"", "expected an object of cue name -> recipe"}};
  std::vector<SoundProblem> out;
  for (const auto& [name, recipe] : root.items()) {
    std::string wrong;
    const bool good = synthesise ? CheckClipRecipe(recipe, &wrong) : synth::ReadsAsRecipe(recipe, &wrong);
    if (!good) out.push_back(SplitProblem(CuePointer(name), wrong));
  }
  return out;
}

bool LoadMusicScore(AudioSystem& audio, const std::string& file, std::string* error) {
  auto score = std::make_shared<nlohmann::json>();
  std::string problem;
  if (!ReadSoundFile(file, "the music's score", score.get(), &problem)) {
    if (error) *error = file + ": " + problem;
    return false;
  }
  if (!MusicStream::Create(*score, &problem)) {
    // A problem at the score's root reads ": what", elsewhere "/path: what".
    if (error) *error = file + (problem.rfind("/", 0) == 0 ? ":" : "") + problem;
    return false;
  }
  audio.SetMusicScore(std::move(score));
  return true;
}

std::vector<SoundProblem> CheckMusicScoreFile(const std::string& file) {
  nlohmann::json score;
  std::string problem;
  if (!ReadSoundFile(file, "the music's score", &score, &problem)) return {{"", problem}};
  if (!MusicStream::Create(score, &problem)) return {SplitProblem("", problem)};
  return {};
}

}  // namespace tare
