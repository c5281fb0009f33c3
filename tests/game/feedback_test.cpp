// Audio cues and the vibration pulse, with the setting panel's two switches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/Services.h"
#include "game/core/GameState.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/MusicPlayer.h"
#include "game/feedback/Vibrate.h"
#include "game/feedback/VibrateManager.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

AudioType Cue(const std::string& name, const std::string& clip, bool loop = false) {
  AudioType cue;
  cue.name = name;
  cue.clip = clip;
  cue.isLoop = loop;
  return cue;
}

// The managers and the setting panel that holds the switches; the sources
// exist after the first frame.
class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "clip_known";
    clip->duration = 0.f;
    world.audio().AddClip(clip);

    Object& root = world.CreateObject("Scene");
    root.SetActive(false);
    Object& panelObject = world.CreateObject("SettingPanel", &root);
    setting = &panelObject.Add<SettingPanel>();
    ui = &world.CreateObject("UIManager", &root).Add<UIManager>();
    ui->settingPanel = setting;
    audio = &world.CreateObject("AudioManager", &root).Add<AudioManager>();
    audio->audioTypes = {Cue("Known", "clip_known"), Cue("Dup", "clip_a"), Cue("Dup", "clip_b"),
                         Cue("Loop", "clip_loop", true)};
    audio->audioTypes[0].volume = 0.5f;
    audio->audioTypes[0].pitch = 1.25f;
    vibrate = &world.CreateObject("VibrateManager", &root).Add<VibrateManager>();
    root.SetActive(true);
    setting->isPlayMusic = true;
    setting->isPlayVirbate = true;
  }
  void TearDown() override {}

  RecordingAudio& sound() { return dynamic_cast<RecordingAudio&>(world.audio()); }
  RecordingVibrator& bridge() { return dynamic_cast<RecordingVibrator&>(world.services().vibrator()); }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const BridgeCall& c : bridge().calls) out.push_back(c.name + ":" + std::to_string(c.milliseconds));
    return out;
  }

  World world;
  SettingPanel* setting = nullptr;
  UIManager* ui = nullptr;
  AudioManager* audio = nullptr;
  VibrateManager* vibrate = nullptr;
};

TEST_F(FeedbackTest, OneStoppedSourcePerCueOnTheManagersObject) {
  audio->Play("Known");  // before the first frame there is no source: nothing happens
  EXPECT_TRUE(sound().log.empty());

  test::Step(world);
  std::vector<AudioSource*> sources;
  for (auto& c : audio->object().components())
    if (auto* src = dynamic_cast<AudioSource*>(c.get())) sources.push_back(src);
  ASSERT_EQ(sources.size(), audio->audioTypes.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(audio->audioTypes[i].source.get(), sources[i]);
    EXPECT_EQ(sources[i]->clipName, audio->audioTypes[i].clip);
    EXPECT_FALSE(sources[i]->isPlaying());
  }
  ASSERT_TRUE(sources[0]->clip);  // a clip the audio system knows
  EXPECT_EQ(sources[0]->clip->name, "clip_known");
  EXPECT_FLOAT_EQ(sources[0]->volume, 0.5f);
  EXPECT_FLOAT_EQ(sources[0]->pitch, 1.25f);
  EXPECT_FALSE(sources[0]->loop);
  EXPECT_FALSE(sources[1]->clip);  // unknown recipe: plays by name
  EXPECT_TRUE(sources[3]->loop);
}

TEST_F(FeedbackTest, PlayIsGatedByTheSoundSwitch) {
  test::Step(world);
  setting->isPlayMusic = false;
  audio->Play("Known");
  audio->Play("Loop");
  EXPECT_TRUE(sound().Played().empty());

  setting->isPlayMusic = true;
  audio->Play("Known");
  audio->Play("Known");  // starts over
  EXPECT_EQ(sound().Played(), (std::vector<std::string>{"clip_known", "clip_known"}));
}

TEST_F(FeedbackTest, FirstEntryOfANameWinsAndUnknownNamesAreIgnored) {
  test::Step(world);
  audio->Play("Dup");
  EXPECT_EQ(sound().Played(), std::vector<std::string>{"clip_a"});
  audio->audioTypes[2].source->Play();  // the second entry, sounding by other means
  audio->Stop("Dup");
  EXPECT_EQ(sound().Playing(), std::vector<std::string>{"clip_b"});

  const size_t logged = sound().log.size();
  audio->Play("Nope");
  audio->Pause("Nope");
  audio->Stop("nope");
  audio->Play("dup");  // names are case-sensitive
  EXPECT_EQ(sound().log.size(), logged);
}

TEST_F(FeedbackTest, PauseAndStopIgnoreTheSwitchAndStopAllSilencesEverything) {
  test::Step(world);
  audio->Play("Loop");
  audio->Play("Known");
  setting->isPlayMusic = false;
  EXPECT_EQ(sound().Playing().size(), 2u);  // started before the switch went off: still sounding

  audio->Pause("Known");
  EXPECT_EQ(sound().Playing(), std::vector<std::string>{"clip_loop"});
  audio->audioTypes[2].source->Play();
  audio->StopAll();
  EXPECT_TRUE(sound().Playing().empty());
}

// The music eases in with the switch on, dips by half (-6 dB) in the frame a
// cue starts and comes back after the last ends, fades out and stops with the
// switch off, and carries on when it goes on again.
TEST_F(FeedbackTest, MusicFollowsTheSwitchAndDipsUnderCues) {
  audio->object().Add<MusicPlayer>();
  AudioSystem& sys = world.audio();
  sys.SetMusicScore(std::make_shared<const nlohmann::json>(nlohmann::json::object()));
  test::Step(world);
  EXPECT_TRUE(sys.MusicPlaying());
  EXPECT_LT(sys.musicGain(), 0.1f);  // no jump in at full level
  test::Step(world, 100);
  EXPECT_FLOAT_EQ(sys.musicGain(), 1.f);

  audio->Play("Loop");
  test::Step(world);
  EXPECT_FLOAT_EQ(sys.musicGain(), 0.5f);  // at once, under the cue's first sound ...
  audio->Stop("Loop");
  test::Step(world, 10);
  EXPECT_GT(sys.musicGain(), 0.5f);  // ... slower to come back
  EXPECT_LT(sys.musicGain(), 0.8f);
  test::Step(world, 100);
  EXPECT_FLOAT_EQ(sys.musicGain(), 1.f);

  setting->isPlayMusic = false;
  test::Step(world, 10);
  EXPECT_TRUE(sys.MusicPlaying());  // fading
  test::Step(world, 50);
  EXPECT_FALSE(sys.MusicPlaying());
  EXPECT_FLOAT_EQ(sys.musicGain(), 0.f);
  setting->isPlayMusic = true;
  test::Step(world);
  EXPECT_TRUE(sys.MusicPlaying());
  EXPECT_EQ(sound().Played(), std::vector<std::string>{"clip_loop"});  // the cues' record holds no music
}

TEST_F(FeedbackTest, VibrationPulse) {
  struct Case {
    const char* what;
    bool switchOn;
    bool present;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"switch off: no bridge call", false, true, {}},
      {"no vibrator: no vibrate", true, false, {"hasVibrator:0"}},
      {"a 50 ms pulse", true, true, {"hasVibrator:0", "vibrate:50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge().calls.clear();
    bridge().present = c.present;
    setting->isPlayVirbate = c.switchOn;
    vibrate->Vibrate();
    EXPECT_EQ(Calls(), c.calls);
  }
  // Pulses in quick succession each reach the device.
  bridge().calls.clear();
  bridge().present = true;
  vibrate->Vibrate();
  vibrate->Vibrate();
  EXPECT_EQ(bridge().pulses(50), 2);
}

TEST_F(FeedbackTest, WrapperPassesCallsThrough) {
  Vibrate wrapper(world);
  bridge().present = false;
  EXPECT_FALSE(wrapper.HasVibrator());
  wrapper.DoVibrate({0, 30, 100, 25}, -1);
  wrapper.CancelVibrate();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hasVibrator:0", "vibrate:55", "cancel:0"}));
}

}  // namespace
}  // namespace tare
