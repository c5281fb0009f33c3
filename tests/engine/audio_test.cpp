#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Step;
using Names = std::vector<std::string>;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_ = dynamic_cast<RecordingAudio*>(&world_.audio());
    ASSERT_NE(audio_, nullptr);
    audio_->AddClip(std::make_shared<AudioClip>(AudioClip{"Pour", 0.5f, {}, 44100}));
    // A duration of 0 stands for an unknown length, so this clip has no end of its own.
    audio_->AddClip(std::make_shared<AudioClip>(AudioClip{"Hum", 0.f, {}, 44100}));
    Step(world_);
  }
  AudioSource& Source(const std::string& clip, bool loop = false) {
    auto& s = world_.CreateObject(clip).Add<AudioSource>();
    s.clipName = clip;
    s.loop = loop;
    return s;
  }
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (auto& e : audio_->log) out.push_back(e.clip + ":" + e.action);
    return out;
  }

  World world_;
  RecordingAudio* audio_ = nullptr;
};

TEST_F(AudioTest, NonLoopingSourceEndsAfterItsClip) {
  AudioSource& pour = Source("Pour");
  pour.Play();
  EXPECT_EQ(pour.clip, audio_->FindClip("Pour"));  // looked up by name on first play
  // 45 steps fall short of the clip's half second and 55 go past it. Thanks to the restart it
  // still plays 90 steps after the first Play, and 10 more end it.
  Step(world_, 45);
  EXPECT_TRUE(pour.isPlaying());
  pour.Play();  // restarts from the beginning
  Step(world_, 45);
  EXPECT_EQ(audio_->Playing(), Names{"Pour"});
  Step(world_, 10);
  EXPECT_FALSE(pour.isPlaying());
  pour.Stop();  // already finished: nothing to stop
  // Running out is not logged as a stop, so the two plays are all there is.
  EXPECT_EQ(Actions(), (Names{"Pour:play", "Pour:play"}));
  EXPECT_EQ(audio_->Played(), (Names{"Pour", "Pour"}));
}

TEST_F(AudioTest, LoopsAndUnknownLengthsPlayUntilStopped) {
  AudioSource& loop = Source("Pour", /*loop=*/true);
  AudioSource& hum = Source("Hum");
  loop.Play();
  hum.Play();
  Step(world_, 300);
  EXPECT_EQ(audio_->Playing(), (Names{"Pour", "Hum"}));
  loop.Stop();
  hum.Pause();
  EXPECT_TRUE(audio_->Playing().empty());
  hum.Stop();  // a paused source is stopped for real
  EXPECT_EQ(Actions(), (Names{"Pour:play", "Hum:play", "Pour:stop", "Hum:pause", "Hum:stop"}));
}

TEST_F(AudioTest, DestroyedSourceFallsSilent) {
  AudioSource& loop = Source("Pour", true);
  loop.Play();
  // Stop is not called and a loop has no end, so only the destruction can silence it.
  world_.Destroy(loop.object());
  Step(world_);
  EXPECT_TRUE(audio_->Playing().empty());
  EXPECT_EQ(audio_->Played(), Names{"Pour"});
}

// The software mixer puts each clip where it was played, at its volume and
// pitch: a shot once, a loop until it is stopped.
TEST(MixingAudioTest, ClipsLandWhereTheyArePlayed) {
  World world;
  auto owned = std::make_unique<MixingAudio>();
  MixingAudio& mixer = *owned;
  world.SetAudio(std::move(owned));
  // A ramp 0, 1, ..., 440 hundredths: each sample says where in the clip it is.
  auto ramp = std::make_shared<AudioClip>(AudioClip{"Ramp", 441 / 44100.f, {}, 44100});
  for (int i = 0; i < 441; ++i) ramp->samples.push_back(i / 100.f);
  mixer.AddClip(ramp);
  auto source = [&](bool loop, float volume, float pitch) -> AudioSource& {
    auto& s = world.CreateObject("Ramp").Add<AudioSource>();
    s.clipName = "Ramp";
    s.loop = loop;
    s.volume = volume;
    s.pitch = pitch;
    return s;
  };
  AudioSource& shot = source(false, 0.5f, 1.f);
  AudioSource& loop = source(true, 1.f, 2.f);
  Step(world, 10);  // 0.1 s: 4410 samples
  shot.Play();
  Step(world, 10);
  EXPECT_FALSE(shot.isPlaying());
  loop.Play();
  Step(world, 10);
  loop.Stop();
  Step(world);
  const std::vector<float>& mix = mixer.mix();
  ASSERT_EQ(mix.size(), 31u * 441);
  const size_t shotAt = 10 * 441, loopAt = 20 * 441;
  EXPECT_EQ(mix[shotAt - 1], 0.f);
  EXPECT_FLOAT_EQ(mix[shotAt + 200], 1.f);             // sample 200 at half volume
  EXPECT_EQ(mix[shotAt + 441], 0.f);                   // played once
  EXPECT_FLOAT_EQ(mix[loopAt + 100], 2.f);             // twice as fast: sample 200
  EXPECT_NEAR(mix[loopAt + 221 + 100], 2.01f, 1e-5f);  // round again: sample 201
  EXPECT_EQ(mix[30 * 441 + 10], 0.f);                  // stopped
}

// A cue alone keeps its level; two loud ones at once share the headroom, so
// that their sum stays where one loud cue would be.
TEST(MixingAudioTest, APileOfCuesSharesTheHeadroom) {
  World world;
  auto owned = std::make_unique<MixingAudio>();
  MixingAudio& mixer = *owned;
  world.SetAudio(std::move(owned));
  auto hum = std::make_shared<AudioClip>(AudioClip{"Hum", 1.f, std::vector<float>(44100, 0.6f), 44100});
  mixer.AddClip(hum);
  AudioSource* sources[2];
  for (AudioSource*& s : sources) {
    s = &world.CreateObject("Hum").Add<AudioSource>();
    s->clipName = "Hum";
    s->loop = true;
  }
  sources[0]->Play();
  Step(world, 10);
  sources[1]->Play();
  Step(world, 10);
  const float gain = AudioSystem::CueBusGain(2, 2 * 0.6 * 0.6);
  EXPECT_LT(gain, 0.7f);
  EXPECT_FLOAT_EQ(mixer.mix()[5 * 441], 0.6f);                 // alone
  EXPECT_NEAR(mixer.mix()[19 * 441], 2 * 0.6f * gain, 1e-5f);  // together
  EXPECT_FLOAT_EQ(AudioSystem::CueBusGain(1, 0.8), 1.f);       // however loud, one cue keeps its level
}

}  // namespace
}  // namespace tare
