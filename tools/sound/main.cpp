// tare_sound: the game's sound rendered offline, to listen to and to measure.
//   tare_sound [--content DIR] table                 loudness and spectrum of every cue
//   tare_sound [--content DIR] render OUTDIR         every cue as OUTDIR/Cue.wav
//   tare_sound [--content DIR] music SECONDS FILE    the music's first seconds as a WAV
//   tare_sound [--content DIR] session FILE [LEVELS] a play session of the first levels as a WAV
//   tare_sound measure FILE                          the loudness of any WAV (a recording of the window)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "tools/sound/CueSet.h"
#include "tools/sound/Loudness.h"
#include "tools/sound/Session.h"
#include "tools/sound/SoundMeter.h"

namespace {

using namespace tare::sound;

// Returns 2 for a wrong command line, so that a script can tell it from 1, which the commands
// return when the work itself fails.
int Usage() {
  std::fprintf(stderr,
               "usage: tare_sound [--content DIR] table | render OUTDIR | music SECONDS FILE.wav |\n"
               "                  session FILE.wav [LEVELS] | measure FILE.wav\n");
  return 2;
}

// Measures each cue once and keeps the results in the order of the cues, since the pair search
// below looks them up by the same index.
void PrintTable(const std::vector<Cue>& cues) {
  std::printf("%-24s %8s %8s %8s %8s %8s %7s %8s\n", "cue", "LUFS", "TP dB", "loud dB", "avg dB", "peak dB",
              "1-4kHz", "centre");
  std::vector<Measure> ms;
  for (const Cue& c : cues) {
    const Measure m = MeasureSound(c.samples, c.loop);
    const Loudness l = MeasureLoudness(c.samples, kRate, c.loop);
    std::printf("%-24s %8.1f %8.1f %8.1f %8.1f %8.1f %6.0f%% %7.0fHz\n", c.name.c_str(),
                c.loop ? l.integrated : l.momentary, l.truePeak, m.loudness, m.average, m.peak,
                100.0 * m.impactShare, m.centroid);
    ms.push_back(m);
  }
  std::printf("(LUFS: a loop's loudness as it repeats, a shot's loudest 400 ms)\n");
  std::printf("\nclosest pairs (spectrum, envelope distance):\n");
  // Starting j after i visits each pair once and skips a cue against itself: three cues give 0-1,
  // 0-2 and 1-2. Both distances work on levels relative to each sound's own loudest part, so two
  // cues that differ only in volume still come out as close.
  for (size_t i = 0; i < cues.size(); ++i)
    for (size_t j = i + 1; j < cues.size(); ++j) {
      const double s = SpectrumDistance(ms[i], ms[j]), e = EnvelopeDistance(ms[i], ms[j]);
      // A pair is listed only when both distances are small. Spectra 5 apart with envelopes 12
      // apart are left out, because the rhythm tells them apart. Length counts in the envelope
      // distance: a cue twice as long as the other adds a term of 6.
      if (s < 8.0 && e < 10.0)
        std::printf("  %-22s %-22s %5.1f %5.1f\n", cues[i].name.c_str(), cues[j].name.c_str(), s, e);
    }
}

// Expects mono samples at kRate, taken as a sound that plays once, not as a loop.
void PrintLoudness(const char* what, const std::vector<float>& samples) {
  const Loudness l = MeasureLoudness(samples, kRate);
  std::printf(
      "%s: %.1f s, %.1f LUFS integrated, loudest 400 ms %.1f LUFS, loudest 3 s %.1f LUFS, "
      "true peak %.1f dBTP\n",
      what, samples.size() / double(kRate), l.integrated, l.momentary, l.shortTerm, l.truePeak);
  // The three ranges meet without overlapping, as the lower bound is included and the upper is
  // not, so the shares add up to 100% before rounding unless the sound is silent. Passing kRate as
  // the top simply takes in every bin up to half the rate. The energy here is unweighted, unlike
  // the loudness above.
  std::printf("  energy below 300 Hz %.0f%%, 300 Hz - 4 kHz %.0f%%, above 4 kHz %.0f%%\n",
              100.0 * EnergyShare(samples, 20, 300), 100.0 * EnergyShare(samples, 300, 4000),
              100.0 * EnergyShare(samples, 4000, kRate));
}

int RenderMusic(const std::string& content, double seconds, const std::string& file) {
  std::ifstream in(content + "/audio/music.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  // Parsing without exceptions means a missing or malformed file does not throw here; it reaches
  // Create as a discarded value.
  const auto music = tare::MusicStream::Create(nlohmann::json::parse(text.str(), nullptr, false), &error);
  if (!music) {
    std::fprintf(stderr, "tare_sound: music.json%s\n", error.c_str());
    return 1;
  }
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  const auto start = std::chrono::steady_clock::now();
  // The stream keeps its own place in the music, so the chunks must be rendered in order. The last
  // one may be short: 2.5 s is 110250 samples, 53 full chunks and one of 1706.
  for (size_t at = 0; at < samples.size(); at += 2048)
    music->Render(samples.data() + at, std::min<size_t>(2048, samples.size() - at));
  // Only the rendering is timed. A chunk lasts about 46 ms when played, which is the figure to
  // hold the printed time per chunk against.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("music: %.0f s in %.0f ms (%.2f ms per 2048-sample chunk); one pass of the form %.1f s\n",
              seconds, ms, ms / (samples.size() / 2048.0), music->formBars() * music->barSeconds());
  PrintLoudness("music", samples);
  return WriteWav(file, samples) ? 0 : 1;
}

int RenderSession(const std::string& content, const std::string& file, int levels) {
  SessionOptions options;
  options.content = content;
  // Zero, which is also what atoi gives for text that is not a number, keeps the default number of
  // levels. The failed try stays on its default level 2, so a session of one level has none.
  if (levels > 0) options.levels = levels;
  SessionTrack track;
  std::string error;
  // A session that stops early writes no file, even if part of it was mixed.
  if (!PlaySession(options, &track, &error)) {
    std::fprintf(stderr, "tare_sound: the session stopped: %s\n", error.c_str());
    return 1;
  }
  PrintLoudness("session", track.samples);
  std::printf("  a cue sounds %.0f%% of the time\n",
              100.0 * track.cueSeconds / (track.samples.size() / double(kRate)));
  return WriteWav(file, track.samples) ? 0 : 1;
}

int MeasureFile(const std::string& file) {
  std::vector<std::vector<float>> channels;
  int rate = 0;
  std::string error;
  if (!ReadWav(file, &channels, &rate, &error)) {
    std::fprintf(stderr, "tare_sound: %s\n", error.c_str());
    return 1;
  }
  // Uses the rate found in the file, not kRate, and measures all channels together. ReadWav
  // succeeds only with at least one channel, so channels[0] below exists.
  const Loudness l = MeasureLoudness(channels, rate);
  std::printf(
      "%s: %zu channels at %d Hz, %.1f s: %.1f LUFS integrated, loudest 400 ms %.1f LUFS, "
      "loudest 3 s %.1f LUFS, true peak %.1f dBTP\n",
      file.c_str(), channels.size(), rate, channels[0].size() / double(rate), l.integrated, l.momentary,
      l.shortTerm, l.truePeak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = tare::DefaultContentDir();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The option may stand before or after the command, and the last one given wins. Without a
    // value after it, it is kept as an ordinary argument.
    if (a == "--content" && i + 1 < argc)
      content = argv[++i];
    else
      args.push_back(a);
  }
  if (args.empty()) return Usage();
  // The commands down to measure return before the cues are rendered, as they do not use them.
  if (args[0] == "music" && args.size() == 3)
    return RenderMusic(content, std::atof(args[1].c_str()), args[2]);
  if (args[0] == "session" && (args.size() == 2 || args.size() == 3))
    return RenderSession(content, args[1], args.size() == 3 ? std::atoi(args[2].c_str()) : 0);
  if (args[0] == "measure" && args.size() == 2) return MeasureFile(args[1]);
  std::vector<Cue> cues;
  std::string error;
  if (!RenderCues(content, &cues, &error)) {
    std::fprintf(stderr, "tare_sound: %s\n", error.c_str());
    return 1;
  }
  if (args[0] == "table") {
    PrintTable(cues);
    return 0;
  }
  if (args[0] == "render" && args.size() == 2) {
    for (const Cue& c : cues) {
      // OUTDIR must exist already, since opening a file does not create folders. The first failure
      // stops the run and leaves the files written before it.
      const std::string file = args[1] + "/" + c.name + ".wav";
      if (!WriteWav(file, c.samples)) {
        std::fprintf(stderr, "tare_sound: cannot write %s\n", file.c_str());
        return 1;
      }
    }
    return 0;
  }
  return Usage();
}
