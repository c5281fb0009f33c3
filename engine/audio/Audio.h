#pragma once
// Audio sources and clips. One source per cue, created at start-up; play from
// the start, pause, stop. The backend turns sources into sound; headless runs
// use the recording backend, which logs every play and stop.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Scene.h"

namespace tare {

struct AudioClip {
  std::string name;
  float duration = 0.f;        // seconds
  std::vector<float> samples;  // mono, sampleRate Hz; may be empty headless
  int sampleRate = 44100;
};

class AudioSource;

// A clip's synthesis in steps of one layer each, so that it can be spread
// over frames. Reading the recipe happens at construction; a bad recipe makes
// a job that does nothing and whose Finish reports the problem.
class ClipJob {
 public:
  explicit ClipJob(const nlohmann::json& recipe);
  ~ClipJob();
  ClipJob(const ClipJob&) = delete;
  ClipJob& operator=(const ClipJob&) = delete;
  // Renders one more layer; false when none is left (or the recipe was bad).
  bool Step();
  // Renders what is left and fills out's samples, sample rate and duration;
  // false with "/json/path: problem" when the recipe cannot make a sound.
  bool Finish(AudioClip* out, std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};

// One note of the music: a part (0 pad, 1 bass, 2 lead, 3 bell, 4 kick,
// 5 snare, 6 hat, 7 shaker), its start and length in beats from its bar's
// start, its pitch in semitones above the key's tonic, and its level.
struct MusicEvent {
  int part = 0;
  double beat = 0.0;
  double beats = 0.0;
  double pitch = 0.0;
  float velocity = 1.f;
};

// The music bed, made while it plays from a score (the format is in
// docs/sound.md): mono 44.1 kHz samples, the same ones whatever the chunk
// sizes they are asked for in. The melody is made anew for every pass of the
// form, so the piece does not repeat.
class MusicStream {
 public:
  // Null with "/json/path: problem" when the score is malformed.
  static std::unique_ptr<MusicStream> Create(const nlohmann::json& score, std::string* error);
  ~MusicStream();
  // Writes the next `count` samples.
  void Render(float* out, size_t count);
  // The notes of one bar, counted from the very start (across passes).
  std::vector<MusicEvent> Compose(long bar) const;
  double barSeconds() const;
  int formBars() const;    // bars of one pass of the form
  double seconds() const;  // rendered so far

 private:
  MusicStream();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class AudioSystem {
 public:
  AudioSystem();
  virtual ~AudioSystem();
  virtual void Play(AudioSource& s) = 0;
  virtual void Pause(AudioSource& s) = 0;
  virtual void Stop(AudioSource& s) = 0;
  virtual bool IsPlaying(const AudioSource& s) const = 0;
  virtual void Update(double unscaledTime) = 0;
  virtual void Release(AudioSource& s) { Stop(s); }
  virtual void SetMuted(bool) {}
  // False for a backend that plays nothing: its clips get only their length
  // (the recipes are still checked, the synthesis is skipped).
  virtual bool WantsSamples() const { return true; }
  // The player touched or clicked: a backend that may only start sound from
  // a user gesture (a browser's audio context) starts now.
  virtual void OnUserGesture() {}

  // Once per frame, after the game's steps: the backend's update, then, from
  // the second frame on, a few milliseconds of synthesis of clips not made
  // yet, so that the first frame never waits for sound and a cue is
  // usually ready before its first play.
  void Frame(double unscaledTime);

  // Clip lookup by recipe name, for sources created from content.
  std::shared_ptr<const AudioClip> FindClip(const std::string& name) const;
  void AddClip(std::shared_ptr<const AudioClip> clip);
  // A clip whose samples are made later from its recipe: spread over the
  // frames, or at once when it is first played. `where` prefixes a problem
  // the synthesis reports ("cues.json:/Name").
  void AddPendingClip(std::shared_ptr<AudioClip> clip, std::shared_ptr<const nlohmann::json> recipe,
                      std::string where);
  size_t PendingClips() const { return pending_.size(); }
  // Makes every pending clip now (offline tools and tests).
  void MakeAllClips();
  // Wall-clock milliseconds of synthesis that one frame may spend.
  static constexpr double kSynthesisBudgetMs = 3.0;

  // Headroom for a pile of cues: while two or more sources sound, each plays
  // at its volume times this gain, 1 while the root of the sum of their
  // squared peaks (each clip's peak at its source's volume) stays under
  // kCueHeadroom, less above: two loud cues at once lose about 5 dB each and
  // three about 7, instead of clipping the output. A cue alone keeps its
  // level; the music keeps its own (the game ducks it under the cues).
  static float CueBusGain(int sounding, double peakSquares);
  static constexpr double kCueHeadroom = 0.5;  // -6 dBFS
  // The highest sample of a clip, 0 for one without samples.
  static float PeakOf(const AudioClip& clip);

  // The music: one score, streamed under the cues. Playing it again after a
  // stop carries on where it stopped. The gain (0..1) applies at once, also
  // to what is already queued, so the game can duck the music under a cue.
  void SetMusicScore(std::shared_ptr<const nlohmann::json> score);
  bool hasMusic() const { return musicScore_ != nullptr; }
  void PlayMusic() { musicOn_ = hasMusic(); }
  void StopMusic() { musicOn_ = false; }
  void SetMusicGain(float gain) { musicGain_ = gain; }
  float musicGain() const { return musicGain_; }
  // Whether the music sounds now: asked for, not suspended, and, for a real
  // backend, its device open.
  virtual bool MusicPlaying() const { return musicOn_ && !suspended_; }
  // The page or window is hidden: the music pauses until it shows again.
  virtual void SetSuspended(bool suspended) { suspended_ = suspended; }

 protected:
  // The music's stream, made at its first use; null without a score or
  // with a malformed one (said once).
  MusicStream* Music();
  bool musicOn_ = false;
  bool suspended_ = false;
  float musicGain_ = 1.f;

  // Makes the clip's samples now when they are still pending: for a play
  // that finds them missing.
  void MakeSamples(const AudioClip* clip);
  std::vector<std::shared_ptr<const AudioClip>> clips_;

 private:
  struct Pending;
  void Complete(size_t index);
  std::vector<std::unique_ptr<Pending>> pending_;
  int frames_ = 0;
  std::shared_ptr<const nlohmann::json> musicScore_;
  std::unique_ptr<MusicStream> music_;
  bool musicFailed_ = false;
};

struct AudioLogEntry {
  std::string clip;
  std::string action;  // "play", "pause", "stop"
  double time = 0.0;
};

// Plays nothing; remembers what was started and stopped. A non-looping
// source counts as playing until its clip's duration has passed.
class RecordingAudio : public AudioSystem {
 public:
  void Play(AudioSource& s) override;
  void Pause(AudioSource& s) override;
  void Stop(AudioSource& s) override;
  bool IsPlaying(const AudioSource& s) const override;
  void Update(double unscaledTime) override { now_ = unscaledTime; }
  void Release(AudioSource& s) override;
  bool WantsSamples() const override { return false; }

  std::vector<AudioLogEntry> log;
  std::vector<std::string> Played() const;   // clip names, in order
  std::vector<std::string> Playing() const;  // clip names sounding now

 private:
  struct Voice {
    const AudioSource* source;
    double started;
    bool paused;
  };
  std::vector<Voice> voices_;
  double now_ = 0.0;
};

// Mixes in software what the game plays, as a device would: every source's
// clip at its volume and pitch, once or looping, and the music at its gain,
// into one mono track at 44.1 kHz that grows with the clock (each Update
// mixes up to its time). For offline tools and tests that measure what a
// player hears; the same run always gives the same samples.
class MixingAudio : public AudioSystem {
 public:
  void Play(AudioSource& s) override;
  void Pause(AudioSource& s) override;
  void Stop(AudioSource& s) override;
  bool IsPlaying(const AudioSource& s) const override;
  void Update(double unscaledTime) override;
  void Release(AudioSource& s) override;
  void SetMuted(bool muted) override { muted_ = muted; }

  const std::vector<float>& mix() const { return mix_; }
  // Seconds of the mix during which at least one source sounded.
  double cueSeconds() const { return static_cast<double>(cueSamples_) / 44100.0; }

 private:
  struct Voice {
    const AudioSource* source;
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0;  // samples into the clip
    bool paused = false;
    float peak = 0.f;      // the clip's peak
    float busGain = -1.f;  // the cue bus gain it played at last; < 0 before its first sample
  };
  void MixUntil(size_t end);
  float BusGain() const;
  bool Sounding(const Voice& v) const;
  std::vector<Voice> voices_;
  std::vector<float> mix_;
  std::vector<float> chunk_;
  size_t cueSamples_ = 0;
  bool muted_ = false;
};

class AudioSource : public Component {
  TARE_COMPONENT(AudioSource)
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  std::string clipName;  // authored: the recipe name

  void Declare(Fields& f) override;
  void OnDestroy() override;
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const;
};

// Adds one clip per recipe of a cue recipe file ({"Name": {"duration": s,
// "kind": "...", ...}, ...}): its name and duration, and, when the backend
// wants samples, its recipe, to be synthesised later (see AddPendingClip).
// False with a message when the file cannot be read or an entry is malformed
// (the good entries are still added; a malformed one is added silent, with
// its length).
bool LoadClipRecipes(AudioSystem& audio, const std::string& file, std::string* error);

// One problem of a sound file: where in it (a JSON pointer; "" for the file
// as a whole) and what is wrong.
struct SoundProblem {
  std::string pointer;
  std::string message;
};

// Every problem of a cue recipe file, each recipe synthesised as the game
// makes it (so a recipe whose layers add up to silence is one): what the
// content check reports. Without `synthesise`, only what loading reads.
std::vector<SoundProblem> CheckClipRecipeFile(const std::string& file, bool synthesise = true);

// Synthesises one cue recipe (the format is in docs/architecture.md) into
// out->samples: 44.1 kHz mono, peak about -3 dBFS, out->duration seconds
// long. Deterministic: the same recipe always gives the same samples. False
// with "/json/path: problem" when the recipe is malformed; out->name is kept.
bool SynthesizeClip(const nlohmann::json& recipe, AudioClip* out, std::string* error);
// Every check SynthesizeClip makes, that the sound is not silent included:
// it synthesises the recipe and keeps nothing.
bool CheckClipRecipe(const nlohmann::json& recipe, std::string* error);

// Reads the music's score and hands it to the audio system (nothing is
// synthesised until the music plays). False with "file:/json/path: problem"
// when the file cannot be read or the score is malformed.
bool LoadMusicScore(AudioSystem& audio, const std::string& file, std::string* error);
// The problem of a score file, if any: the same reading the game does.
std::vector<SoundProblem> CheckMusicScoreFile(const std::string& file);

// The desktop and web backend: one AL source per audio source, one buffer per
// clip. Null, with the reason in *error, when no audio device opens.
std::unique_ptr<AudioSystem> CreateOpenALAudio(std::string* error);

// The same backend opening its device later: after the first frame has been
// drawn, or at the first user gesture (a browser lets an audio context start
// only from one). Until then every play is skipped, silently; when the device
// does not open, one line says why and the game stays silent.
enum class AudioOpening { kAfterFirstFrame, kOnUserGesture };
std::unique_ptr<AudioSystem> CreateDeferredOpenALAudio(AudioOpening when);

}  // namespace tare
