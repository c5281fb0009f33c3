/*
 * Checks when a sound source starts, ends, pauses and falls silent. Sources are made in a World
 * whose audio is a RecordingAudio, the world is stepped to let time pass, and the tests then
 * compare what still plays with the log of actions. SetUp has to add the clips first, as sources
 * find them by name.
 */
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

}  // namespace
}  // namespace tare
