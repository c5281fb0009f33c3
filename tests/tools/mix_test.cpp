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
#include "tests/support/TestSupport.h"
#include "tools/sound/CueSet.h"
#include "tools/sound/Loudness.h"
#include "tools/sound/Session.h"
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
                              0.73248077421585, -1.99004745483398, 0.99007225036621};
  const double ours[] = {k.shelf.b0, k.shelf.b1,    k.shelf.b2,   k.shelf.a1,
                         k.shelf.a2, k.highPass.a1, k.highPass.a2};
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
  EXPECT_NEAR(MeasureLoudness(Joined({Tone(997, -50, 10), Tone(997, -20, 10)}), kRate).integrated, -23.0,
              0.2);
  const double mixed = -3.01 + 10 * std::log10((std::pow(10, -2.0) + std::pow(10, -2.6)) / 2);
  EXPECT_NEAR(MeasureLoudness(Joined({Tone(997, -26, 10), Tone(997, -20, 10)}), kRate).integrated, mixed,
              0.05);
  // The K-weighting lifts the treble by about 4 dB and leaves the middle.
  EXPECT_NEAR(MeasureLoudness(Tone(8000, -20, 5), kRate).integrated -
                  MeasureLoudness(Tone(500, -20, 5), kRate).integrated,
              4.0, 0.5);

  const std::vector<float> quarter = Tone(kRate / 4.0, 0, 1, kRate, M_PI / 4);
  float samplePeak = 0.f;
  for (float s : quarter) samplePeak = std::max(samplePeak, std::fabs(s));
  EXPECT_NEAR(Db(samplePeak), -3.01, 0.01);
  EXPECT_NEAR(TruePeak(quarter), 0.0, 0.05);
  for (double hz : {1000.0, 9000.0, 15000.0, 19000.0})
    EXPECT_NEAR(TruePeak(Tone(hz, -6, 0.5)), -6.0, 0.1) << hz;
}

// A loop is measured as it repeats: a 90 ms click looped every 0.5 s reads
// as loud as the same click written out twenty times over.
TEST(LoudnessMeter, MeasuresALoopAsItRepeats) {
  std::vector<float> beat = Tone(1000, -10, 0.09);
  beat.resize(kRate / 2, 0.f);
  std::vector<float> written;
  for (int i = 0; i < 20; ++i) written.insert(written.end(), beat.begin(), beat.end());
  EXPECT_NEAR(MeasureLoudness(beat, kRate, /*loop=*/true).integrated,
              MeasureLoudness(written, kRate).integrated, 0.1);
}

// ---------------------------------------------------------------- the mix

enum class Kind { kInterface, kInteraction, kJingle, kAlarm, kBurst };

// The categories of the table in docs/sound.md.
Kind KindOf(const std::string& cue) {
  static const std::map<std::string, Kind> kKinds = {{"Button", Kind::kInterface},
                                                     {"Number", Kind::kInterface},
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
  const double interface = std::max(Of("Button").m.loudness, Of("Number").m.loudness);
  const double alarm = Of("ElectronicScale_Broken").m.loudness;
  const double burst = Of("Blast").m.loudness;
  for (const Heard& h : *heard_) {
    SCOPED_TRACE(h.cue.name + " at " + std::to_string(h.m.loudness) + " dB");
    const double above = h.m.loudness - interface;
    EXPECT_LT(TruePeak(h.cue.samples), -2.5);  // every cue leaves headroom for the others
    switch (KindOf(h.cue.name)) {
      case Kind::kInterface:
        break;
      case Kind::kInteraction:
        EXPECT_GE(above, 1.0);  // a few dB over the taps and the count, under the jingles
        EXPECT_LE(above, 8.0);
        break;
      case Kind::kJingle:
        EXPECT_GE(above, 5.0);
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
      EXPECT_GE(std::hypot(s, e), 8.0) << all[i].cue.name << " and " << all[j].cue.name
                                       << " sound alike (spectrum " << s << ", envelope " << e << ")";
    }
}

nlohmann::json Score() {
  std::ifstream in(kContent + "/audio/music.json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

std::vector<float> Music(const nlohmann::json& score, double seconds, float gain = 1.f) {
  std::string error;
  auto m = MusicStream::Create(score, &error);
  EXPECT_TRUE(m) << error;
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  if (m) m->Render(out.data(), out.size());
  for (float& s : out) s *= gain;
  return out;
}

// Cues played through the software mixer as the game's backend plays them
// (the headroom of a pile of cues included), each from its start; a loop
// sounds until the end. The music, ducked as under any cue, is added.
std::vector<float> Pile(const std::vector<std::pair<const Cue*, double>>& plays, double seconds) {
  World world;
  auto owned = std::make_unique<MixingAudio>();
  MixingAudio& mixer = *owned;
  world.SetAudio(std::move(owned));
  std::vector<std::pair<AudioSource*, int>> sources;
  for (const auto& [cue, at] : plays) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = cue->name;
    clip->samples = cue->samples;
    clip->duration = static_cast<float>(cue->samples.size()) / kRate;
    AudioSource& source = world.CreateObject(cue->name).Add<AudioSource>();
    source.clip = clip;
    source.loop = cue->loop;
    sources.emplace_back(&source, static_cast<int>(std::lround(at * 100)));
  }
  for (int frame = 0; frame < static_cast<int>(seconds * 100); ++frame) {
    for (auto& [source, start] : sources)
      if (start == frame) source->Play();
    test::Step(world);
  }
  std::vector<float> mix = mixer.mix();
  const std::vector<float> music = Music(Score(), static_cast<double>(mix.size()) / kRate, 0.5f);
  for (size_t i = 0; i < mix.size(); ++i) mix[i] += music[i];
  return mix;
}

// Every cue stands out of the music it ducks (over its loudest 100 ms), and the moments where cues
// pile up (an interaction's loop with the change of the object and the
// scale's count; the alarm with the count, then the burst, the fail jingle
// and a click on REPLAY; the win jingle with the change and a click) keep
// the true peak under -1 dBTP.
TEST_F(MixTest, CuesStandOutOfTheMusicAndPilesDoNotClip) {
  const Measure bed = MeasureSound(Music(Score(), 30.0, 0.5f));
  for (const Heard& h : *heard_) EXPECT_GE(h.m.loudness, bed.loudness + 1.0) << h.cue.name;
  for (const Heard& h : *heard_) {
    if (KindOf(h.cue.name) != Kind::kInteraction || !h.cue.loop) continue;
    EXPECT_LT(TruePeak(Pile({{&h.cue, 0.0}, {&Of("Compound").cue, 0.5}, {&Of("Number").cue, 0.5}}, 1.5)),
              -1.0)
        << h.cue.name << " with the change and the count";
  }
  EXPECT_LT(TruePeak(Pile({{&Of("Number").cue, 0.0}, {&Of("ElectronicScale_Broken").cue, 0.0}}, 1.0)), -1.0)
      << "the alarm over the count";
  EXPECT_LT(TruePeak(Pile({{&Of("Blast").cue, 0.0}, {&Of("Fail").cue, 1.0}, {&Of("Button").cue, 2.0}}, 2.5)),
            -1.0)
      << "the burst, the fail jingle and a click";
  EXPECT_LT(
      TruePeak(Pile({{&Of("Win").cue, 0.0}, {&Of("Compound").cue, 0.0}, {&Of("Button").cue, 0.4}}, 1.6)),
      -1.0)
      << "the win jingle with the change and a click";
}

// ---------------------------------------------------------------- the music

// The first pass of the form (about three minutes), the lead alone and the
// whole, rendered once for the music's tests.
class MusicMixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const nlohmann::json score = Score();
    std::string error;
    auto stream = MusicStream::Create(score, &error);
    ASSERT_TRUE(stream) << error;
    seconds_ = stream->formBars() * stream->barSeconds();
    whole_ = new std::vector<float>(Music(score, seconds_));
    nlohmann::json lead = score;
    for (auto& [part, layers] : lead["instruments"].items()) {
      if (part == "lead") continue;
      for (auto& layer : layers.is_array() ? layers : (layers = nlohmann::json::array({layers})))
        layer["gain"] = 0;
    }
    lead_ = new std::vector<float>(Music(lead, 60.0));
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete lead_;
  }
  static double seconds_;
  static std::vector<float>* whole_;
  static std::vector<float>* lead_;
};
double MusicMixTest::seconds_ = 0.0;
std::vector<float>* MusicMixTest::whole_ = nullptr;
std::vector<float>* MusicMixTest::lead_ = nullptr;

// Mastered as the game's bed: about as loud as a session should be, with
// the headroom that cues land on, and most of its energy where a phone
// speaker plays (above 300 Hz).
TEST_F(MusicMixTest, IsMasteredForAPhoneSpeaker) {
  const Loudness l = MeasureLoudness(*whole_, kRate);
  EXPECT_NEAR(l.integrated, -16.0, 1.0);
  EXPECT_LT(l.truePeak, -4.5);
  EXPECT_LT(l.shortTerm, l.integrated + 3.0);  // no passage much louder than the rest
  EXPECT_LT(EnergyShare(*whole_, 20, 300), 0.4);
}

// A melody from the first bar on: in every 3 s of the first minute the lead
// is at most 6 LU under the whole, and over two passes of the form no more
// than four bars go without a note of it.
TEST_F(MusicMixTest, TheMelodyCarriesFromTheStart) {
  const size_t window = 3 * kRate;
  for (size_t from = 0; from + window <= lead_->size(); from += window) {
    const std::vector<float> lead(lead_->begin() + from, lead_->begin() + from + window);
    const std::vector<float> whole(whole_->begin() + from, whole_->begin() + from + window);
    EXPECT_GT(MeasureLoudness(lead, kRate).integrated, MeasureLoudness(whole, kRate).integrated - 6.0)
        << "at " << from / kRate << " s";
  }
  std::string error;
  auto stream = MusicStream::Create(Score(), &error);
  ASSERT_TRUE(stream) << error;
  int silent = 0;
  for (long bar = 0; bar < 2L * stream->formBars(); ++bar) {
    const auto notes = stream->Compose(bar);
    const bool melody =
        std::any_of(notes.begin(), notes.end(), [](const MusicEvent& e) { return e.part == 2; });
    silent = melody ? 0 : silent + 1;
    EXPECT_LE(silent, 4) << "bar " << bar;
    if (bar == 0) {
      EXPECT_TRUE(melody) << "the first bar";
    }
  }
}

// ---------------------------------------------------------------- a session

// A play session of the first twelve levels as a player hears it (tare_sound
// session writes it): near -16 LUFS, as mobile audio is mastered, with its
// true peak under -1 dBTP.
TEST(SessionMix, IsNearMinus16LufsWithItsPeaksUnderMinus1) {
  SessionOptions options;
  options.content = kContent;
  options.levels = 12;
  SessionTrack track;
  std::string error;
  ASSERT_TRUE(PlaySession(options, &track, &error)) << error;
  const Loudness l = MeasureLoudness(track.samples, kRate);
  EXPECT_NEAR(l.integrated, -16.0, 1.0);
  EXPECT_LT(l.truePeak, -1.0);
  EXPECT_LT(l.shortTerm, l.integrated + 4.0);  // the loud moments (a win, a burst) stay moments
  EXPECT_GT(track.cueSeconds, 0.2 * track.samples.size() / kRate);  // cues and music both
  EXPECT_LT(EnergyShare(track.samples, 20, 300), 0.4);
}

}  // namespace
}  // namespace tare
