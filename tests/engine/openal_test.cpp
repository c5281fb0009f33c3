#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using nlohmann::json;

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  std::string error;
  const json recipe = {
      {"duration", seconds}, {"kind", "shot"}, {"layers", json::array({{{"wave", "sine"}, {"freq", 440}}})}};
  EXPECT_TRUE(SynthesizeClip(recipe, clip.get(), &error)) << error;
  return clip;
}

// Waits, in real time, for a source to fall silent; false when it keeps sounding.
bool FallsSilent(const AudioSource& s, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (!s.isPlaying()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !s.isPlaying();
}

// The sound library's silent driver: a real device and mixer, no sound card.
// It reads its driver choice once per process, so this is set before the
// first device opens.
class OpenALTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    std::unique_ptr<AudioSystem> audio = CreateOpenALAudio(&error);
    if (!audio) GTEST_SKIP() << "no OpenAL device: " << error;
    audio->AddClip(Tone("Blip", 0.05));
    audio->AddClip(Tone("Hum", 0.5));
    audio->AddClip(std::make_shared<AudioClip>(AudioClip{"Unmade", 0.5f, {}, 44100}));
    world_.SetAudio(std::move(audio));
    test::Step(world_);
  }
  AudioSource& Source(const std::string& clip, bool loop = false) {
    auto& s = world_.CreateObject(clip).Add<AudioSource>();
    s.clipName = clip;
    s.loop = loop;
    return s;
  }
  World world_;
};

TEST_F(OpenALTest, PlaysPausesStopsAndLoops) {
  AudioSource& hum = Source("Hum");
  EXPECT_FALSE(hum.isPlaying());  // no AL source before the first play
  hum.Play();
  EXPECT_TRUE(hum.isPlaying());
  hum.Pause();
  EXPECT_FALSE(hum.isPlaying());
  hum.Play();  // from the start again
  EXPECT_TRUE(hum.isPlaying());
  hum.Stop();
  EXPECT_FALSE(hum.isPlaying());

  AudioSource& blip = Source("Blip");
  AudioSource& loop = Source("Blip", /*loop=*/true);
  blip.Play();
  loop.Play();
  EXPECT_TRUE(FallsSilent(blip, 2.0));  // a 50 ms clip ends by itself
  EXPECT_TRUE(loop.isPlaying());        // the same clip, looping, does not
  loop.Stop();
  EXPECT_FALSE(loop.isPlaying());
}

TEST_F(OpenALTest, ClipsWithoutSamplesAndReleasedSourcesStaySilent) {
  AudioSource& unmade = Source("Unmade");
  unmade.Play();
  EXPECT_FALSE(unmade.isPlaying());
  AudioSource& hum = Source("Hum", true);
  hum.Play();
  world_.audio().SetMuted(true);  // muting silences the mix, not the sources' state
  EXPECT_TRUE(hum.isPlaying());
  world_.Destroy(hum.object());
  test::Step(world_);  // the destroy releases the AL source
  AudioSource& again = Source("Hum");
  again.Play();
  EXPECT_TRUE(again.isPlaying());
}

// The music streams from its score while asked for and not suspended.
TEST_F(OpenALTest, MusicStreamsUntilStoppedAndPausesWhileSuspended) {
  std::string error;
  ASSERT_TRUE(
      LoadMusicScore(world_.audio(), std::string(TARE_SOURCE_DIR) + "/content/audio/music.json", &error))
      << error;
  AudioSystem& audio = world_.audio();
  EXPECT_FALSE(audio.MusicPlaying());
  audio.PlayMusic();
  test::Step(world_, 5);
  EXPECT_TRUE(audio.MusicPlaying());
  audio.SetSuspended(true);
  test::Step(world_, 2);
  EXPECT_FALSE(audio.MusicPlaying());
  audio.SetSuspended(false);
  test::Step(world_, 2);
  EXPECT_TRUE(audio.MusicPlaying());
  audio.StopMusic();
  test::Step(world_);
  EXPECT_FALSE(audio.MusicPlaying());
}

// A backend that opens late: at the first user gesture (the browser), or once
// the first frame is drawn (the desktop). Plays before that are skipped
// without error; a clip still waiting for its samples is made at its first
// play.
class DeferredOpenALTest : public ::testing::TestWithParam<AudioOpening> {
 protected:
  void SetUp() override {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    if (!CreateOpenALAudio(&error)) GTEST_SKIP() << "no OpenAL device: " << error;
    std::unique_ptr<AudioSystem> audio = CreateDeferredOpenALAudio(GetParam());
    audio_ = audio.get();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Hum";
    clip->duration = 0.5f;
    audio->AddPendingClip(
        clip,
        std::make_shared<const json>(json{{"duration", 0.5},
                                          {"kind", "loop"},
                                          {"layers", json::array({{{"wave", "sine"}, {"freq", 220}}})}}),
        "cues:/Hum");
    world_.SetAudio(std::move(audio));
  }
  World world_;
  AudioSystem* audio_ = nullptr;
};

TEST_P(DeferredOpenALTest, PlaysAreSkippedUntilTheDeviceOpens) {
  AudioSource& hum = world_.CreateObject("Hum").Add<AudioSource>();
  hum.clipName = "Hum";
  hum.loop = true;
  test::Step(world_);  // the first frame
  hum.Play();
  EXPECT_FALSE(hum.isPlaying());
  EXPECT_EQ(audio_->PendingClips(), 1u);  // nothing is made for a closed device ...
  if (GetParam() == AudioOpening::kOnUserGesture) {
    test::Step(world_, 3);
    hum.Play();
    EXPECT_FALSE(hum.isPlaying());  // ... however many frames pass without a gesture
    audio_->OnUserGesture();
  } else {
    audio_->OnUserGesture();  // gestures mean nothing to it
    hum.Play();
    EXPECT_FALSE(hum.isPlaying());
    test::Step(world_);  // the second frame opens the device
  }
  hum.Play();
  EXPECT_TRUE(hum.isPlaying());
  EXPECT_EQ(audio_->PendingClips(), 0u);
  EXPECT_EQ(hum.clip->samples.size(), 22050u);  // made by the play, or by the frame before it
}

INSTANTIATE_TEST_SUITE_P(Opening, DeferredOpenALTest,
                         ::testing::Values(AudioOpening::kOnUserGesture, AudioOpening::kAfterFirstFrame),
                         [](const ::testing::TestParamInfo<AudioOpening>& p) {
                           return p.param == AudioOpening::kOnUserGesture ? "OnUserGesture"
                                                                          : "AfterFirstFrame";
                         });

// ---------------------------------------------------------------- recording the mix

struct Wav {
  bool ok = false;
  std::vector<float> samples;  // interleaved
};

// The wave driver writes 32-bit float samples (plain or extensible format).
Wav ReadFloatWav(const std::string& file) {
  Wav w;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  uint16_t bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    size_t size = u32(at + 4);
    if (id == "fmt " && at + 24 <= bytes.size()) std::memcpy(&bits, bytes.data() + at + 22, 2);
    if (id == "data") {
      // The length is filled in when the device closes; read to the end either way.
      size = std::min(size == 0 ? bytes.size() : size, bytes.size() - at - 8);
      if (bits != 32) return w;
      w.samples.resize(size / 4);
      std::memcpy(w.samples.data(), bytes.data() + at + 8, w.samples.size() * 4);
      w.ok = true;
      return w;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

// Runs in a fresh process (the death test re-runs the binary), since the
// sound library takes its driver settings once per process. Exits 3 when no
// device opens.
[[noreturn]] void RecordMix(const std::string& conf, bool muted) {
  ::unsetenv("ALSOFT_DRIVERS");
  ::setenv("ALSOFT_CONF", conf.c_str(), 1);
  std::string error;
  std::unique_ptr<AudioSystem> audio = CreateOpenALAudio(&error);
  if (!audio) std::_Exit(3);
  audio->SetMuted(muted);
  {
    World world;
    world.SetAudio(std::move(audio));
    AudioSource& s = world.CreateObject("Tone").Add<AudioSource>();
    s.clip = Tone("Tone", 0.3);
    test::Step(world);
    s.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the driver mixes in real time
  }                                                               // closing the device completes the file
  std::_Exit(0);  // skips exit-time handlers: the parent judges the file
}

int childStatus = -1;
bool KeepStatus(int status) {
  childStatus = status;
  return true;
}

class OpenALWaveTest : public ::testing::TestWithParam<bool> {};

TEST_P(OpenALWaveTest, PlayedClipReachesTheMixUnlessMuted) {
  const bool muted = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test's child re-runs this body in a new process; the parent's
  // choice of file names reaches it through the environment.
  if (!std::getenv("TARE_TEST_WAVE")) {
    const std::string base = ::testing::TempDir() + "tare_wave_" + std::to_string(::getpid());
    ::setenv("TARE_TEST_WAVE", base.c_str(), 1);
  }
  const std::string base = std::string(std::getenv("TARE_TEST_WAVE")) + (muted ? "_muted" : "");
  const std::string wav = base + ".wav", conf = base + ".conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
  EXPECT_EXIT(RecordMix(conf, muted), KeepStatus, "");
  std::remove(conf.c_str());
  if (WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 3) GTEST_SKIP() << "the wave driver did not open";
  ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << "status " << childStatus;
  const Wav w = ReadFloatWav(wav);
  std::remove(wav.c_str());
  ASSERT_TRUE(w.ok) << "no float WAV at " << wav;
  float peak = 0.f;
  for (float s : w.samples) peak = std::max(peak, std::fabs(s));
  if (muted) {
    EXPECT_EQ(peak, 0.f);
  } else {
    EXPECT_GT(peak, 0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(Mute, OpenALWaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Muted" : "Audible";
                         });

}  // namespace
}  // namespace tare
