// The mix as a phone speaker plays it (docs/sound.md): every cue rendered
// from its recipe at the volume the audio manager plays it at, measured in
// the 300 Hz - 8 kHz band, against the table of targets; cues that can sound
// together mixed to check the headroom; the music measured under them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "tools/sound/CueSet.h"
#include "tools/sound/Loudness.h"
#include "tools/sound/SoundMeter.h"

namespace tare {
namespace {

using namespace sound;

const std::string kContent = std::string(TARE_SOURCE_DIR) + "/content";

// ---------------------------------------------------------------- the meter

// A sine of `db` dBFS, faded in and out over 20 ms (so that its edges add
// no peak of their own).
std::vector<float> Tone(double hz, double db, double seconds, double rate = kRate, double phase = 0.0) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  const double a = std::pow(10.0, db / 20.0), fade = 0.02 * rate;
  for (size_t i = 0; i < out.size(); ++i) {
    const double edge = std::min({1.0, i / fade, (out.size() - 1 - i) / fade});
    out[i] = static_cast<float>(a * edge * std::sin(2.0 * M_PI * hz * i / rate + phase));
  }
  return out;
}
std::vector<float> Joined(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The K-weighting at 48 kHz is the standard's published filter, and known
// signals read as the standard says: a 997 Hz sine of -20 dBFS on one channel
// is -23.0 LUFS at either rate; silence and parts more than 10 LU under the
// rest are gated out; a sine at a quarter of the rate whose samples miss its
// crests by 3 dB has its true peak at 0 dBTP.
TEST(LoudnessMeter, ReadsKnownSignalsAsTheStandardSays) {
  const KWeighting k = KWeightingAt(48000);
  const double published[] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                              0.73248077421585, -1.99004745483398,  0.99007225036621};
  const double ours[] = {k.shelf.b0, k.shelf.b1, k.shelf.b2, k.shelf.a1, k.shelf.a2, k.highPass.a1, k.highPass.a2};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(ours[i], published[i], 1e-12) << i;

  for (double rate : {44100.0, 48000.0}) {
    const Loudness l = MeasureLoudness(Tone(997, -20, 20, rate), rate);
    EXPECT_NEAR(l.integrated, -23.0, 0.05) << rate;
    EXPECT_NEAR(l.momentary, -23.0, 0.05) << rate;
    EXPECT_NEAR(l.shortTerm, -23.0, 0.05) << rate;
    EXPECT_NEAR(l.truePeak, -20.0, 0.01) << rate;
  }
  // The blocks astride an edge count with what they hold: about a tenth of a dB.
  const std::vector<float> silence(10 * kRate, 0.f);
  EXPECT_NEAR(MeasureLoudness(Joined({silence, Tone(997, -20, 10), silence}), kRate).integrated, -23.0, 0.2);
  // 30 dB under: gated out; 6 dB under: counted, the mean of the powers.
  EXPECT_NEAR(MeasureLoudness(Joined({Tone(997, -50, 10), Tone(997, -20, 10)}), kRate).integrated, -23.0, 0.2);
  const double mixed = -3.01 + 10 * std::log10((std::pow(10, -2.0) + std::pow(10, -2.6)) / 2);
  EXPECT_NEAR(MeasureLoudness(Joined({Tone(997, -26, 10), Tone(997, -20, 10)}), kRate).integrated, mixed, 0.05);
  // The K-weighting lifts the treble by about 4 dB and leaves the middle.
  EXPECT_NEAR(MeasureLoudness(Tone(8000, -20, 5), kRate).integrated -
                  MeasureLoudness(Tone(500, -20, 5), kRate).integrated,
              4.0, 0.5);

  const std::vector<float> quarter = Tone(kRate / 4.0, 0, 1, kRate, M_PI / 4);
  float samplePeak = 0.f;
  for (float s : quarter) samplePeak = std::max(samplePeak, std::fabs(s));
  EXPECT_NEAR(Db(samplePeak), -3.01, 0.01);
  EXPECT_NEAR(TruePeak(quarter), 0.0, 0.05);
  for (double hz : {1000.0, 9000.0, 15000.0, 19000.0}) EXPECT_NEAR(TruePeak(Tone(hz, -6, 0.5)), -6.0, 0.1) << hz;
}

// A loop is measured as it repeats: a 90 ms click looped every 0.5 s reads
// as loud as the same click written out twenty times over.
TEST(LoudnessMeter, MeasuresALoopAsItRepeats) {
  std::vector<float> beat = Tone(1000, -10, 0.09);
  beat.resize(kRate / 2, 0.f);
  std::vector<float> written;
  for (int i = 0; i < 20; ++i) written.insert(written.end(), beat.begin(), beat.end());
  EXPECT_NEAR(MeasureLoudness(beat, kRate, /*loop=*/true).integrated, MeasureLoudness(written, kRate).integrated,
              0.1);
}

// ---------------------------------------------------------------- the mix

enum class Kind { kClick, kInteraction, kJingle, kAlarm, kBurst };

// The categories of the table in docs/sound.md.
Kind KindOf(const std::string& cue) {
  static const std::map<std::string, Kind> kKinds = {{"Button", Kind::kClick},
                                                     {"Win", Kind::kJingle},
                                                     {"Fail", Kind::kJingle},
                                                     {"ElectronicScale_Broken", Kind::kAlarm},
                                                     {"Blast", Kind::kBurst}};
  const auto it = kKinds.find(cue);
  return it == kKinds.end() ? Kind::kInteraction : it->second;
}
bool IsImpact(const std::string& cue) {
  return cue == "CutWood" || cue == "Fix" || cue == "GrindKnife" || cue == "Blast";
}

struct Heard {
  Cue cue;
  Measure m;
};

class MixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<Cue> cues;
    std::string error;
    ASSERT_TRUE(RenderCues(kContent, &cues, &error)) << error;
    heard_ = new std::vector<Heard>();
    for (Cue& c : cues) {
      const Measure m = MeasureSound(c.samples, c.loop);
      heard_->push_back({std::move(c), m});
    }
  }
  static void TearDownTestSuite() { delete heard_; }
  static const Heard& Of(const std::string& name) {
    for (const Heard& h : *heard_)
      if (h.cue.name == name) return h;
    ADD_FAILURE() << "no cue " << name;
    return heard_->front();
  }
  static std::vector<Heard>* heard_;
};
std::vector<Heard>* MixTest::heard_ = nullptr;

TEST_F(MixTest, LoudnessFollowsTheTable) {
  const double click = Of("Button").m.loudness;
  const double alarm = Of("ElectronicScale_Broken").m.loudness;
  const double burst = Of("Blast").m.loudness;
  for (const Heard& h : *heard_) {
    SCOPED_TRACE(h.cue.name + " at " + std::to_string(h.m.loudness) + " dB");
    const double above = h.m.loudness - click;
    EXPECT_LT(h.m.peak, -3.0 + 1e-6);  // every cue leaves headroom for the others
    switch (KindOf(h.cue.name)) {
      case Kind::kClick:
        break;
      case Kind::kInteraction:
        EXPECT_GE(above, 1.0);  // a few dB over the clicks, under the jingles
        EXPECT_LE(above, 8.0);
        break;
      case Kind::kJingle:
        EXPECT_GE(above, 6.0);
        EXPECT_LT(h.m.loudness, burst - 1.0);
        break;
      case Kind::kAlarm:
        EXPECT_GE(above, 2.0);
        EXPECT_LT(h.m.loudness, burst - 3.0);
        break;
      case Kind::kBurst:
        EXPECT_GT(h.m.loudness, alarm);
        break;
    }
    if (h.cue.name != "Blast") {
      EXPECT_LT(h.m.loudness, burst);  // the burst is the loudest moment of the game
    }
    if (IsImpact(h.cue.name)) {
      EXPECT_GE(h.m.impactShare, 0.35);  // a knock reads on a small speaker
    }
  }
}

// No two cues share their spectrum and their envelope.
TEST_F(MixTest, EveryPairOfCuesIsDistinct) {
  const std::vector<Heard>& all = *heard_;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      if (all[i].cue.clip == all[j].cue.clip) continue;
      const double s = SpectrumDistance(all[i].m, all[j].m), e = EnvelopeDistance(all[i].m, all[j].m);
      EXPECT_GE(std::hypot(s, e), 8.0) << all[i].cue.name << " and " << all[j].cue.name << " sound alike (spectrum "
                                       << s << ", envelope " << e << ")";
    }
}

std::vector<float> Music(double seconds, float gain) {
  std::ifstream in(kContent + "/audio/music.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto m = MusicStream::Create(nlohmann::json::parse(text.str(), nullptr, false), &error);
  EXPECT_TRUE(m) << error;
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  if (m) m->Render(out.data(), out.size());
  for (float& s : out) s *= gain;
  return out;
}

// Adds a cue into a mix from `at` seconds, looping it to the end when it loops.
void AddAt(std::vector<float>* mix, const Cue& cue, double at) {
  const size_t from = static_cast<size_t>(at * kRate);
  for (size_t i = from, k = 0; i < mix->size(); ++i, ++k) {
    if (k >= cue.samples.size() && !cue.loop) break;
    (*mix)[i] += cue.samples[k % cue.samples.size()];
  }
}

// The music sits under every cue, and the moments where cues pile up (an
// interaction's loop with the change of the object and the scale's count,
// the burst with the fail jingle, a click over a jingle) keep the mix's
// peak below -1 dBFS, with the music ducked under them.
TEST_F(MixTest, TheMusicSitsUnderTheCuesAndOverlapsDoNotClip) {
  const std::vector<float> music = Music(12.0, 1.f);
  const Measure bed = MeasureSound(music);
  const double click = Of("Button").m.loudness;
  EXPECT_LE(bed.loudness, click - 3.0);
  EXPECT_GE(bed.loudness, click - 12.0);  // still there
  const std::vector<float> ducked = Music(2.5, 0.5f);
  auto peakOf = [](const std::vector<float>& mix) {
    float peak = 0.f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    return Db(peak);
  };
  for (const Heard& h : *heard_) {
    if (KindOf(h.cue.name) != Kind::kInteraction || !h.cue.loop) continue;
    std::vector<float> mix = ducked;
    AddAt(&mix, h.cue, 0.0);
    AddAt(&mix, Of("Compound").cue, 0.5);
    AddAt(&mix, Of("Number").cue, 0.6);
    EXPECT_LT(peakOf(mix), -1.0) << h.cue.name << " with the change and the count";
  }
  std::vector<float> fail = ducked;
  AddAt(&fail, Of("Blast").cue, 0.0);
  AddAt(&fail, Of("Fail").cue, 0.3);
  AddAt(&fail, Of("Button").cue, 1.0);
  EXPECT_LT(peakOf(fail), -1.0) << "the burst with the fail jingle";
  std::vector<float> win = ducked;
  AddAt(&win, Of("Win").cue, 0.0);
  AddAt(&win, Of("Compound").cue, 0.0);
  AddAt(&win, Of("Button").cue, 0.4);
  EXPECT_LT(peakOf(win), -1.0) << "the win jingle with a click";
}

}  // namespace
}  // namespace tare
