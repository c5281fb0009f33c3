// The music bed: deterministic whatever the chunks it is asked for in, a
// melody made anew for every pass of the form over a harmony that keeps its
// plan, and a score's problems named by their JSON path.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"

namespace tare {
namespace {

using nlohmann::json;

json GameScore() {
  std::ifstream in(std::string(TARE_SOURCE_DIR) + "/content/audio/music.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

std::vector<float> Render(MusicStream& m, size_t total, size_t chunk) {
  std::vector<float> out(total);
  for (size_t at = 0; at < total; at += chunk) m.Render(out.data() + at, std::min(chunk, total - at));
  return out;
}

TEST(MusicTest, SameSamplesWhateverTheChunkSizes) {
  std::string error;
  const json score = GameScore();
  std::vector<std::vector<float>> takes;
  for (size_t chunk : {2048u, 441u, 7919u}) {
    auto m = MusicStream::Create(score, &error);
    ASSERT_TRUE(m) << error;
    takes.push_back(Render(*m, 44100 * 8, chunk));
    EXPECT_NEAR(m->seconds(), 8.0, 1e-9);
  }
  EXPECT_EQ(takes[0], takes[1]);
  EXPECT_EQ(takes[0], takes[2]);
  float peak = 0.f;
  for (float s : takes[0]) {
    ASSERT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::fabs(s));
  }
  EXPECT_GT(peak, 0.05f);  // it sounds from the start ...
  EXPECT_LT(peak, 0.9f);   // ... and never clips
}

// The harmony, bass and drum plan repeat with the form; the melody of a bar
// differs from the same bar a pass earlier, and within a pass the melody is
// not one bar said over and over.
TEST(MusicTest, TheMelodyIsNewInEveryPassOfTheForm) {
  std::string error;
  auto m = MusicStream::Create(GameScore(), &error);
  ASSERT_TRUE(m) << error;
  const long bars = m->formBars();
  EXPECT_GE(bars * m->barSeconds(), 120.0);  // a few minutes of material before the form comes round
  auto part = [&](long bar, int which) {
    std::vector<std::pair<double, double>> notes;
    for (const MusicEvent& e : m->Compose(bar))
      if (e.part == which) notes.emplace_back(e.beat, e.pitch);
    return notes;
  };
  int melodic = 0, changed = 0;
  std::vector<std::vector<std::pair<double, double>>> leads;
  for (long bar = 0; bar < bars; ++bar) {
    EXPECT_EQ(part(bar, 0), part(bar + bars, 0)) << "pad, bar " << bar;
    EXPECT_EQ(part(bar, 1), part(bar + bars, 1)) << "bass, bar " << bar;
    const auto lead = part(bar, 2);
    if (lead.empty()) continue;
    ++melodic;
    leads.push_back(lead);
    if (lead != part(bar + bars, 2) || lead != part(bar + 2 * bars, 2)) ++changed;
  }
  EXPECT_GE(melodic, bars / 3);
  EXPECT_GE(changed, melodic * 9 / 10);
  std::sort(leads.begin(), leads.end());
  EXPECT_GE(std::unique(leads.begin(), leads.end()) - leads.begin(), static_cast<long>(leads.size()) * 3 / 4);
}

TEST(MusicTest, AScoresProblemNamesItsPath) {
  const json good = json::parse(R"({"tempo": 90, "scale": [0, 2, 4, 5, 7, 9, 11], "chords": {"I": [0, 4, 7]},
      "sections": {"A": {"chords": ["I"], "bass": "x..............."}}, "form": ["A"],
      "instruments": {"bass": {"wave": "sine", "freq": 110}}})");
  const struct {
    const char* patch;
    const char* path;
  } cases[] = {
      {R"({"tempo": 900})", "/tempo"},
      {R"({"form": ["Z"]})", "/form/0"},
      {R"({"sections": {"A": {"chords": ["IX"]}}})", "/sections/A/chords/0"},
      {R"({"sections": {"A": {"bass": "x..."}}})", "/sections/A/bass"},
      {R"({"sections": {"A": {"drums": {"cowbell": "x..............."}}}})", "/sections/A/drums/cowbell"},
      {R"({"instruments": {"lead": {"wave": "sine"}}})", "/instruments/lead/freq"},
      {R"({"instruments": {"tuba": {"wave": "sine", "freq": 50}}})", "/instruments/tuba"},
      {R"({"tempi": 3})", "/tempi"},
      {R"({"seed": 1.5})", "/seed"},
      // A chord tone far past any octave once hung the composer's folding.
      {R"({"chords": {"I": [0, 4, 7e16]}})", "/chords/I/2"},
      {R"({"chords": {"I": []}})", "/chords/I"},
      {R"({"scale": [0, 4, 2]})", "/scale/2"},
      {R"({"scale": [0, 2, 12]})", "/scale/2"},
      {R"({"sections": {"A": {"lead": 2}}})", "/sections/A/lead"},
      {R"({"instruments": {"bass": {"wave": "sine", "freq": 110, "repeat": 4}}})",
       "/instruments/bass/repeat"},
      {R"({"instruments": {"bass": [{"wave": "sine", "freq": 110}, {"wave": "sine", "freq": 1e6}]}})",
       "/instruments/bass/1/freq"},
      {R"({"echo": {"beats": 1, "parts": ["lead", "kazoo"]}})", "/echo/parts/1"},
      {R"({"echo": {"beat": 1}})", "/echo/beat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    json score = good;
    score.merge_patch(json::parse(c.patch));
    std::string error;
    EXPECT_FALSE(MusicStream::Create(score, &error));
    EXPECT_EQ(error.rfind(std::string(c.path) + ": ", 0), 0u) << error;
  }
  std::string error;
  EXPECT_TRUE(MusicStream::Create(good, &error)) << error;
}

}  // namespace
}  // namespace tare
