// libFuzzer harness: the sound recipes and the music's score. Any bytes as
// one cue recipe or one score must be made or refused with a message,
// without a hang or a crash, and the same input must give the same samples
// every time:
//  - a recipe: synthesised whole and layer by layer (as the frames spread
//    it), twice, to the same samples; refused by the full check exactly
//    when the synthesis refuses it, and never passed by the full check when
//    loading's reading refuses it; what it makes is finite and under full scale;
//  - a score: composed over three passes of its form (which hung on a huge
//    chord tone), and its first second rendered twice in chunks of sizes the
//    input picks, to the same samples as one chunk.
//
// The first byte picks a recipe (even) or a score (odd); the chunk sizes come
// from the bytes after it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/SynthParts.h"

namespace {

using nlohmann::json;

void Require(bool ok) {
  if (!ok) std::abort();
}

bool SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

void FuzzRecipe(const json& recipe) {
  tare::AudioClip whole, stepped;
  std::string error, steppedError, checkError, readError;
  const bool made = tare::SynthesizeClip(recipe, &whole, &error);
  tare::ClipJob job(recipe);
  while (job.Step()) {
  }
  Require(job.Finish(&stepped, &steppedError) == made);
  Require(tare::CheckClipRecipe(recipe, &checkError) == made);
  Require(tare::synth::ReadsAsRecipe(recipe, &readError) || !made);
  if (!made) {
    Require(!error.empty() && error == steppedError && error == checkError);
    return;
  }
  Require(SameSamples(whole.samples, stepped.samples));
  for (float s : whole.samples) Require(std::isfinite(s) && std::fabs(s) <= 0.71f);
  tare::AudioClip again;
  Require(tare::SynthesizeClip(recipe, &again, &error) && SameSamples(whole.samples, again.samples));
}

void FuzzScore(const json& score, const uint8_t* data, size_t size) {
  std::string error;
  auto one = tare::MusicStream::Create(score, &error);
  if (!one) {
    Require(!error.empty());
    return;
  }
  const long bars = std::min<long>(3L * one->formBars(), 400);
  for (long bar = 0; bar < bars; ++bar) (void)one->Compose(bar);
  constexpr size_t kSamples = 44100;
  std::vector<float> whole(kSamples), chunked(kSamples);
  one->Render(whole.data(), kSamples);
  auto two = tare::MusicStream::Create(score, &error);
  Require(two != nullptr);
  for (size_t at = 0, i = 0; at < kSamples; ++i) {
    const size_t chunk = std::min<size_t>(kSamples - at, 1 + (size > 0 ? data[i % size] : 0) * 37);
    two->Render(chunked.data() + at, chunk);
    at += chunk;
  }
  Require(SameSamples(whole, chunked));
  for (float s : whole) Require(std::isfinite(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const json input = json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
  if (input.is_discarded()) return 0;
  if (data[0] & 1)
    FuzzScore(input, data + 1, size - 1);
  else
    FuzzRecipe(input);
  return 0;
}
