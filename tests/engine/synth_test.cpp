#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"

namespace tare {
namespace {

using nlohmann::json;

const std::string kCueFile = std::string(TARE_SOURCE_DIR) + "/content/audio/cues.json";

json ReadJson(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

// What the ear tells cues apart by: length, brightness (zero crossings per
// second, which follows the spectral centroid) and the loudness over time.
struct Features {
  double duration = 0.0;
  double rms = 0.0;
  double peak = 0.0;
  double crossingsPerSecond = 0.0;
  std::vector<double> envelope;  // RMS of ten equal slices, relative to the loudest
  bool finite = true;
};

Features Measure(const AudioClip& clip) {
  Features f;
  const std::vector<float>& s = clip.samples;
  f.duration = static_cast<double>(s.size()) / clip.sampleRate;
  int crossings = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    f.finite = f.finite && std::isfinite(s[i]);
    f.rms += double(s[i]) * s[i];
    f.peak = std::max(f.peak, double(std::fabs(s[i])));
    if (i > 0 && (s[i] >= 0.f) != (s[i - 1] >= 0.f)) ++crossings;
  }
  f.rms = std::sqrt(f.rms / std::max<size_t>(1, s.size()));
  f.crossingsPerSecond = crossings / std::max(1e-9, f.duration);
  double loudest = 1e-12;
  for (int b = 0; b < 10; ++b) {
    const size_t from = s.size() * b / 10, to = s.size() * (b + 1) / 10;
    double e = 0.0;
    for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
    f.envelope.push_back(std::sqrt(e / std::max<size_t>(1, to - from)));
    loudest = std::max(loudest, f.envelope.back());
  }
  for (double& e : f.envelope) e /= loudest;
  return f;
}

AudioClip Synth(const json& recipe) {
  AudioClip clip;
  std::string error;
  EXPECT_TRUE(SynthesizeClip(recipe, &clip, &error)) << error;
  return clip;
}

class SynthTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cues_ = new json(ReadJson(kCueFile)); }
  static void TearDownTestSuite() { delete cues_; }
  static const json& Cues() { return *cues_; }
  static json* cues_;
};
json* SynthTest::cues_ = nullptr;

TEST_F(SynthTest, EveryCueIsAudibleBoundedAndClean) {
  ASSERT_TRUE(Cues().is_object() && !Cues().empty()) << kCueFile;
  for (const auto& [name, recipe] : Cues().items()) {
    SCOPED_TRACE(name);
    const AudioClip clip = Synth(recipe);
    const Features f = Measure(clip);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_GT(f.duration, 0.0);
    EXPECT_LE(f.duration, 3.0);
    EXPECT_NEAR(clip.duration, f.duration, 1e-3);
    EXPECT_TRUE(f.finite);
    EXPECT_LE(f.peak, 0.71);  // about -3 dBFS, never clipping
    EXPECT_GT(f.peak, 0.1);   // the mix sets each cue's level below that
    EXPECT_GT(f.rms, 0.02);
    if (recipe["kind"] == "shot") {
      // Faded edges: no click when the cue starts or ends.
      EXPECT_LT(std::fabs(clip.samples.front()), 0.01);
      EXPECT_LT(std::fabs(clip.samples.back()), 0.01);
    } else {
      // Seamless: the jump from the last sample back to the first is no
      // larger than the steps the clip makes anyway.
      double largestStep = 0.0;
      for (size_t i = 1; i < clip.samples.size(); ++i)
        largestStep = std::max(largestStep, double(std::fabs(clip.samples[i] - clip.samples[i - 1])));
      EXPECT_LE(std::fabs(clip.samples.back() - clip.samples.front()), largestStep);
    }
  }
}

TEST_F(SynthTest, CuesSoundDistinct) {
  const Features button = Measure(Synth(Cues()["Button"]));
  const Features win = Measure(Synth(Cues()["Win"]));
  EXPECT_LT(button.duration * 5, win.duration);
  EXPECT_GT(button.envelope[1], 0.5);  // a click is over at once ...
  EXPECT_LT(button.envelope[9], 0.1);
  EXPECT_GT(win.envelope[5], 0.2);  // ... a fanfare still rings at its middle

  // No two cues share length, brightness and loudness contour.
  std::vector<std::pair<std::string, Features>> all;
  for (const auto& [name, recipe] : Cues().items()) all.emplace_back(name, Measure(Synth(recipe)));
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Features& a = all[i].second;
      const Features& b = all[j].second;
      double contour = 0.0;
      for (int k = 0; k < 10; ++k) contour = std::max(contour, std::fabs(a.envelope[k] - b.envelope[k]));
      const bool differ = std::fabs(a.duration - b.duration) > 0.05 ||
                          std::fabs(std::log(a.crossingsPerSecond / b.crossingsPerSecond)) > 0.1 ||
                          contour > 0.3;
      EXPECT_TRUE(differ) << all[i].first << " and " << all[j].first << " sound alike";
    }
}

TEST_F(SynthTest, SameRecipeGivesSameSamplesAndTheSeedVariesNoise) {
  for (const auto& [name, recipe] : Cues().items()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Synth(recipe).samples, Synth(recipe).samples);
  }
  json reseeded = Cues()["Salt"];
  reseeded["seed"] = reseeded.value("seed", 1) + 1;
  EXPECT_NE(Synth(reseeded).samples, Synth(Cues()["Salt"]).samples);
}

// The notes of a layer land where the recipe puts them: a loop's last note
// wraps around to its start; a shot's is cut at its end.
TEST_F(SynthTest, NotesFallOnTheirBeatsAndLoopsWrap) {
  const json beeps = json::parse(R"({"duration": 1.0, "kind": "loop", "layers": [{"wave": "sine",
      "freq": 1000, "repeat": 4, "start": 0.2, "length": 0.1, "attack": 0, "release": 0}]})");
  // Beats at 0.2, 0.45, 0.7 and 0.95 s: the last runs 0.05 s past the end,
  // into the first tenth.
  const Features loop = Measure(Synth(beeps));
  EXPECT_GT(loop.envelope[0], 0.5);
  EXPECT_LT(loop.envelope[1], 0.01);
  EXPECT_GT(loop.envelope[2], 0.9);
  EXPECT_LT(loop.envelope[6], 0.01);
  json shot = beeps;
  shot["kind"] = "shot";
  const Features cut = Measure(Synth(shot));
  EXPECT_LT(cut.envelope[0], 0.01);
  EXPECT_GT(cut.envelope[9], 0.3);
}

// Level in dB of one frequency in a clip (Goertzel over its middle second).
double ToneDb(const AudioClip& clip, double hz) {
  const size_t from = clip.samples.size() / 4, n = 44100 / 2;
  const double w = 2.0 * M_PI * hz / clip.sampleRate;
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
    const double s0 = clip.samples[from + i] * window + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 10.0 * std::log10(std::max(1e-30, s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2));
}

// The oscillators are band-limited: a saw at 4 kHz holds its harmonics up
// to 12 kHz and nothing folded back from above (its 6th, 7th and 9th
// harmonics would land at 20.1, 16.1 and 8.1 kHz). A low pass with a q has two poles:
// two octaves above its cut-off it passes about 24 dB less, twice the one
// pole's 12.
TEST_F(SynthTest, OscillatorsAreBandLimitedAndFiltersHaveTheirSlopes) {
  const AudioClip saw = Synth(json::parse(R"({"duration": 1.0, "kind": "loop",
      "layers": [{"wave": "saw", "freq": 4000}]})"));
  const double fundamental = ToneDb(saw, 4000);
  EXPECT_GT(ToneDb(saw, 12000) - fundamental, -13.0);  // the 3rd harmonic: 1/3, fading as the pitch rises
  for (double alias : {20100.0, 16100.0, 8100.0}) EXPECT_LT(ToneDb(saw, alias) - fundamental, -80.0) << alias;

  auto passed = [](const char* lowpass) {  // 4 kHz through the filter against 250 Hz untouched
    const AudioClip clip = Synth(json::parse(std::string(R"({"duration": 1.0, "kind": "loop", "layers": [
        {"wave": "sine", "freq": 250}, {"wave": "sine", "freq": 4000, "lowpass": )") +
                                             lowpass + "}]}"));
    return ToneDb(clip, 4000) - ToneDb(clip, 250);
  };
  EXPECT_NEAR(passed("1000"), -12.3, 1.0);
  EXPECT_NEAR(passed(R"({"freq": 1000, "q": 0.7071})"), -24.1, 1.5);
}

// A recipe's limit holds its loudest peaks down before the peak is set, so
// that the rest sounds louder by about as much; the notes keep their place.
TEST_F(SynthTest, ALimitHoldsTheLoudestPeaksDown) {
  json recipe = json::parse(R"({"duration": 1.0, "kind": "shot", "layers": [
      {"wave": "sine", "freq": 440, "gain": 0.2},
      {"wave": "sine", "freq": 1000, "start": 0.6, "length": 0.05, "attack": 0.001, "release": 0.01}]})");
  auto level = [](const AudioClip& clip) {  // RMS of the steady tone before the blip
    double e = 0.0;
    for (size_t i = 4410; i < 22050; ++i) e += double(clip.samples[i]) * clip.samples[i];
    return 10.0 * std::log10(e / (22050 - 4410));
  };
  const AudioClip plain = Synth(recipe);
  recipe["limit"] = 6;
  const AudioClip limited = Synth(recipe);
  EXPECT_NEAR(level(limited) - level(plain), 6.0, 0.5);
  EXPECT_NEAR(Measure(limited).peak, Measure(plain).peak, 1e-3);
  EXPECT_GT(Measure(limited).envelope[6], 0.9);  // the blip is still where it was
}

// Each case patches a good recipe (a JSON merge patch: lists are replaced whole).
TEST(SynthErrors, NameTheField) {
  const json good =
      json::parse(R"({"duration": 1, "kind": "shot", "layers": [{"wave": "sine", "freq": 440}]})");
  const struct {
    const char* patch;
    const char* path;
  } cases[] = {
      {R"({"duration": 5})", "/duration"},
      {R"({"kind": "forever"})", "/kind"},
      {R"({"layers": []})", "/layers"},
      {R"({"lyers": []})", "/lyers"},
      {R"({"layers": [{"wave": "sinus", "freq": 440}]})", "/layers/0/wave"},
      {R"({"layers": [{"wave": "saw"}]})", "/layers/0/freq"},
      {R"({"layers": [{"wave": "pink", "freq": 440}]})", "/layers/0/freq"},
      {R"({"layers": [{"wave": "sine", "freq": 440}, {"wave": "sine", "frq": 1}]})", "/layers/1/frq"},
      {R"({"layers": [{"wave": "white", "bandpass": {"freq": 900, "q": 90}}]})", "/layers/0/bandpass/q"},
      {R"({"layers": [{"wave": "white", "lowpass": {"freq": 900, "q": 0.1}}]})", "/layers/0/lowpass/q"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "notes": [0, "E"]}]})", "/layers/0/notes/1"},
      {R"({"layers": [{"wave": "white", "grains": {"rate": 9}}]})", "/layers/0/length"},
      {R"({"layers": [{"wave": "white", "length": 0.1, "grains": {"rte": 9}}]})", "/layers/0/grains/rte"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "tremolo": {"rate": 5, "depth": 2}}]})",
       "/layers/0/tremolo/depth"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "gain": 0}]})", "/layers"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "repeat": 2.5}]})", "/layers/0/repeat"},
      // Work that would keep the synthesis busy for minutes.
      {R"({"layers": [{"wave": "sine", "freq": 440, "repeat": 400, "every": 0.001, "length": 3}]})",
       "/layers/0"},
      {R"({"layers": [{"wave": "sine", "freq": 440}, {"wave": "white", "length": 3, "grains": {"rate": 3000}}]})",
       "/layers/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    json recipe = good;
    recipe.merge_patch(json::parse(c.patch));
    AudioClip clip;
    clip.name = "Cue";
    std::string error;
    EXPECT_FALSE(SynthesizeClip(recipe, &clip, &error));
    EXPECT_EQ(error.rfind(std::string(c.path) + ": ", 0), 0u) << error;
    EXPECT_TRUE(clip.samples.empty());
    EXPECT_EQ(clip.name, "Cue");
  }
  AudioClip clip;
  std::string error;
  EXPECT_TRUE(SynthesizeClip(good, &clip, &error)) << error;
}

// The recipe file gives every good cue its samples (made later) when the
// backend plays them, only its length when it does not; a cue the synthesis
// rejects is still known, silent, with its length, and its problem is
// reported with the file and the cue's JSON path either way.
TEST(SynthErrors, LoadingKeepsARejectedCueSilentWithItsLength) {
  struct SampledAudio : RecordingAudio {
    bool WantsSamples() const override { return true; }
  };
  const std::string file = ::testing::TempDir() + "cues_" + std::to_string(::getpid()) + ".json";
  std::ofstream(file) << R"({
    "Tick": {"duration": 0.1, "kind": "shot", "layers": [{"wave": "sine", "freq": 880}]},
    "Odd": {"duration": 0.4, "kind": "shot", "layers": [{"wave": "kazoo", "freq": 880}]}})";
  SampledAudio sampled;
  RecordingAudio recording;
  for (AudioSystem* audio : {static_cast<AudioSystem*>(&sampled), static_cast<AudioSystem*>(&recording)}) {
    SCOPED_TRACE(audio == &sampled ? "sampled" : "recording");
    std::string error;
    EXPECT_FALSE(LoadClipRecipes(*audio, file, &error));
    EXPECT_EQ(error, file +
                         ":/Odd/layers/0/wave: expected \"sine\", \"triangle\", \"square\", \"saw\", "
                         "\"white\", \"pink\" or \"brown\"");
    const auto tick = audio->FindClip("Tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->samples.empty());  // nothing is synthesised while loading
    audio->MakeAllClips();
    EXPECT_FLOAT_EQ(tick->duration, 0.1f);
    EXPECT_EQ(tick->samples.size(), audio == &sampled ? 4410u : 0u);
    const auto odd = audio->FindClip("Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_FLOAT_EQ(odd->duration, 0.4f);
    EXPECT_TRUE(odd->samples.empty());
  }
  std::remove(file.c_str());
}

}  // namespace
}  // namespace tare
