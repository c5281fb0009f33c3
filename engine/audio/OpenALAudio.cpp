// The OpenAL backend: each audio source gets its own AL source, made on its
// first play and kept until the source is released; each clip is uploaded
// once as a 16-bit mono buffer. Sources are listener-relative at the origin,
// so cues sound centred, without distance attenuation.

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace tare {

namespace {

#if !defined(__EMSCRIPTEN__)
// Opening the default device prints the sound library's own complaints on
// standard error when there is no sound card. They are caught here so that
// the game prints one line of its own; the most telling one becomes the reason.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    capture_ = std::tmpfile();
    saved_ = ::dup(2);
    if (capture_ && saved_ >= 0) ::dup2(::fileno(capture_), 2);
  }
  ~QuietStderr() { Restore(); }
  // Restores standard error; returns the last line printed while quiet.
  std::string Restore() {
    std::string last;
    if (saved_ < 0) return last;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    if (!capture_) return last;
    std::rewind(capture_);
    char line[512];
    while (std::fgets(line, sizeof line, capture_)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (!s.empty()) last = s;
    }
    std::fclose(capture_);
    capture_ = nullptr;
    return last;
  }

 private:
  std::FILE* capture_ = nullptr;
  int saved_ = -1;
};

// "AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default': No such file or directory"
// -> "Could not open playback device 'default': No such file or directory".
std::string Tidy(std::string line) {
  if (line.rfind("AL lib:", 0) != 0) return line;
  const size_t tag = line.find(") ");
  if (tag != std::string::npos) line = line.substr(tag + 2);
  const size_t colon = line.find(": ");
  if (colon != std::string::npos && line.find(' ') > colon) line = line.substr(colon + 2);
  return line;
}
#endif

// Opens the default device and makes a context current on it; false with
// the reason when there is no device or no context.
bool OpenDevice(ALCdevice** device, ALCcontext** context, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  std::string complaint;
#if !defined(__EMSCRIPTEN__)
  QuietStderr quiet;
#endif
  *device = alcOpenDevice(nullptr);
#if !defined(__EMSCRIPTEN__)
  complaint = Tidy(quiet.Restore());
#endif
  if (!*device)
    return fail("no audio device could be opened" + (complaint.empty() ? "" : " (" + complaint + ")"));
  *context = alcCreateContext(*device, nullptr);
  if (!*context || alcMakeContextCurrent(*context) != ALC_TRUE) {
    if (*context) alcDestroyContext(*context);
    alcCloseDevice(*device);
    *device = nullptr;
    *context = nullptr;
    return fail("the audio device opened but gave no playback context");
  }
  return true;
}

// Until its device is open (at once, or when the deferred moment comes)
// the backend plays nothing and every source reads as silent.
class OpenALAudio : public AudioSystem {
 public:
  OpenALAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context), tried_(true) {}
  explicit OpenALAudio(AudioOpening when) : when_(when) {}
  ~OpenALAudio() override {
    if (!device_) return;
    if (stream_) {
      alSourceStop(stream_);
      alSourcei(stream_, AL_BUFFER, 0);
      alDeleteSources(1, &stream_);
      alDeleteBuffers(kStreamBuffers, streamBuffers_);
    }
    for (auto& [source, id] : sources_) alDeleteSources(1, &id);
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  void OnUserGesture() override {
    if (when_ == AudioOpening::kOnUserGesture) TryOpen();
  }

  // Starts from the beginning, also when already sounding, with the
  // source's current volume, pitch and loop flag. A clip not made yet is
  // made now.
  void Play(AudioSource& s) override {
    if (!device_) return;
    MakeSamples(s.clip.get());
    const ALuint buffer = BufferOf(s.clip);
    if (buffer == 0) return;  // no clip, or a clip without samples: nothing to hear
    const ALuint id = SourceOf(s);
    if (id == 0) return;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
    const float peak = buffers_[s.clip.get()].peak * std::max(0.f, s.volume);
    ApplyBusGain(1, peak * peak);
    alSourcef(id, AL_GAIN, std::max(0.f, s.volume) * busGain_);
    alSourcef(id, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.f));
    alSourcei(id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(id);
  }

  void Pause(AudioSource& s) override {
    if (const ALuint id = Find(s)) alSourcePause(id);
  }

  void Stop(AudioSource& s) override {
    if (const ALuint id = Find(s)) alSourceStop(id);
  }

  bool IsPlaying(const AudioSource& s) const override {
    const ALuint id = Find(s);
    if (id == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  void Update(double) override {
    if (updates_++ == 1 && when_ == AudioOpening::kAfterFirstFrame) TryOpen();
    if (device_) ApplyBusGain(0, 0.0);
    FeedMusic();
  }

  bool MusicPlaying() const override { return device_ && AudioSystem::MusicPlaying(); }

  // Pauses at once (a hidden page runs no more frames); the next frame
  // after showing again resumes it.
  void SetSuspended(bool suspended) override {
    AudioSystem::SetSuspended(suspended);
    if (suspended && stream_) alSourcePause(stream_);
  }

  void Release(AudioSource& s) override {
    auto it = sources_.find(&s);
    if (it == sources_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    sources_.erase(it);
  }

  void SetMuted(bool muted) override {
    muted_ = muted;
    if (device_) alListenerf(AL_GAIN, muted ? 0.f : 1.f);
  }

 private:
  // The music streams through one source with a queue of short buffers:
  // each frame takes back the buffers that have played and refills at most
  // three of them (about a millisecond of synthesis), so no frame stalls and
  // about a third of a second is queued ahead, also across frames that draw
  // nothing. Three chunks (139 ms) outrun the slowest frame rate, an idle
  // window's ten frames a second. A queue that ran dry (a stalled tab)
  // simply starts again. Muted, nothing is synthesised: the music pauses
  // and carries on where it was when the sound comes back.
  static constexpr int kStreamBuffers = 8;
  static constexpr size_t kStreamChunk = 2048;
  static constexpr int kChunksPerFrame = 3;

  void FeedMusic() {
    if (!device_ || (!stream_ && !musicOn_)) return;
    if (!stream_ && !MakeStream()) return;
    ALint state = AL_STOPPED;
    alGetSourcei(stream_, AL_SOURCE_STATE, &state);
    if (!musicOn_) {
      if (state != AL_STOPPED && state != AL_INITIAL) alSourceStop(stream_);
      Reclaim();
      return;
    }
    if (suspended_ || muted_) {
      if (state == AL_PLAYING) alSourcePause(stream_);
      return;
    }
    alSourcef(stream_, AL_GAIN, std::max(0.f, musicGain_));
    Reclaim();
    MusicStream* music = Music();
    if (!music) return;
    for (int n = 0; n < kChunksPerFrame && !free_.empty(); ++n) {
      float chunk[kStreamChunk];
      int16_t pcm[kStreamChunk];
      music->Render(chunk, kStreamChunk);
      for (size_t i = 0; i < kStreamChunk; ++i)
        pcm[i] = static_cast<int16_t>(
            std::lround(std::clamp(std::isfinite(chunk[i]) ? chunk[i] : 0.f, -1.f, 1.f) * 32767.f));
      const ALuint buffer = free_.back();
      free_.pop_back();
      alBufferData(buffer, AL_FORMAT_MONO16, pcm, static_cast<ALsizei>(sizeof pcm), 44100);
      alSourceQueueBuffers(stream_, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(stream_, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING && queued > 0) alSourcePlay(stream_);
  }

  // The cue bus gain over the sources that sound now (and `more` about to
  // start, of squared peak `moreSquares`), set on each of them when it moved;
  // the sound library ramps a changed gain, so nothing clicks.
  void ApplyBusGain(int more, double moreSquares) {
    double squares = moreSquares;
    int sounding = more;
    for (const auto& [source, id] : sources_) {
      ALint state = AL_STOPPED;
      alGetSourcei(id, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING || !source->clip) continue;
      auto it = buffers_.find(source->clip.get());
      const double p = (it == buffers_.end() ? 0.f : it->second.peak) * std::max(0.f, source->volume);
      squares += p * p;
      ++sounding;
    }
    const float gain = CueBusGain(sounding, squares);
    if (gain == busGain_) return;
    busGain_ = gain;
    for (const auto& [source, id] : sources_)
      alSourcef(id, AL_GAIN, std::max(0.f, source->volume) * busGain_);
  }

  // Takes back the buffers that have played (all of them once stopped).
  void Reclaim() {
    ALint processed = 0;
    alGetSourcei(stream_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(stream_, 1, &buffer);
      free_.push_back(buffer);
    }
  }

  bool MakeStream() {
    alGetError();
    alGenSources(1, &stream_);
    if (alGetError() != AL_NO_ERROR) {
      stream_ = 0;
      return false;
    }
    alGenBuffers(kStreamBuffers, streamBuffers_);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &stream_);
      stream_ = 0;
      return false;
    }
    alSourcei(stream_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(stream_, AL_POSITION, 0.f, 0.f, 0.f);
    free_.assign(streamBuffers_, streamBuffers_ + kStreamBuffers);
    return true;
  }

  // One attempt per run; a failure is said once and the game goes on silent.
  void TryOpen() {
    if (tried_) return;
    tried_ = true;
    std::string reason;
    if (!OpenDevice(&device_, &context_, &reason)) {
      LogInfo("sound is off: " + reason);
      return;
    }
    alListenerf(AL_GAIN, muted_ ? 0.f : 1.f);
  }

  struct Buffer {
    std::shared_ptr<const AudioClip> clip;  // held so that the key is never reused
    ALuint id = 0;
    float peak = 0.f;  // the clip's highest sample
  };

  ALuint Find(const AudioSource& s) const {
    auto it = sources_.find(&s);
    return it == sources_.end() ? 0 : it->second;
  }

  ALuint SourceOf(const AudioSource& s) {
    if (const ALuint id = Find(s)) return id;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.f, 0.f, 0.f);
    sources_[&s] = id;
    return id;
  }

  ALuint BufferOf(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.id;
    std::vector<int16_t> pcm(clip->samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
      const float v = std::isfinite(clip->samples[i]) ? std::clamp(clip->samples[i], -1.f, 1.f) : 0.f;
      pcm[i] = static_cast<int16_t>(std::lround(v * 32767.f));
    }
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers_[clip.get()] = Buffer{clip, id, PeakOf(*clip)};
    return id;
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  AudioOpening when_ = AudioOpening::kAfterFirstFrame;
  bool tried_ = false;
  bool muted_ = false;
  int updates_ = 0;
  float busGain_ = 1.f;
  ALuint stream_ = 0;
  ALuint streamBuffers_[kStreamBuffers] = {};
  std::vector<ALuint> free_;
  std::unordered_map<const AudioSource*, ALuint> sources_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioSystem> CreateOpenALAudio(std::string* error) {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  if (!OpenDevice(&device, &context, error)) return nullptr;
  return std::make_unique<OpenALAudio>(device, context);
}

std::unique_ptr<AudioSystem> CreateDeferredOpenALAudio(AudioOpening when) {
  return std::make_unique<OpenALAudio>(when);
}

}  // namespace tare
