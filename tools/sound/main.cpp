// tare_sound: the game's sound rendered offline, to listen to and to measure.
//   tare_sound [--content DIR] table           loudness and spectrum of every cue
//   tare_sound [--content DIR] render OUTDIR   every cue as OUTDIR/Cue.wav
//   tare_sound [--content DIR] music SECONDS FILE.wav   the music's first seconds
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
#include "tools/sound/SoundMeter.h"

namespace {

using namespace tare::sound;

// Exit status 2 marks a bad command line, while 1 is used for work that failed.
int Usage() {
  std::fprintf(stderr, "usage: tare_sound [--content DIR] table | render OUTDIR | music SECONDS FILE.wav\n");
  return 2;
}

void PrintTable(const std::vector<Cue>& cues) {
  std::printf("%-24s %8s %8s %8s %7s %8s\n", "cue", "loud dB", "avg dB", "peak dB", "1-4kHz", "centre");
  for (const Cue& c : cues) {
    const Measure m = MeasureSound(c.samples, c.loop);
    std::printf("%-24s %8.1f %8.1f %8.1f %6.0f%% %7.0fHz\n", c.name.c_str(), m.loudness, m.average, m.peak,
                100.0 * m.impactShare, m.centroid);
  }
  std::printf("\nclosest pairs (spectrum, envelope distance):\n");
  std::vector<Measure> ms;
  // Kept in the same order as the cues, so one index serves both vectors in the pair loop.
  for (const Cue& c : cues) ms.push_back(MeasureSound(c.samples, c.loop));
  // Starting j at i + 1 visits each pair once and never compares a cue with itself: three cues
  // give (0,1), (0,2) and (1,2).
  for (size_t i = 0; i < cues.size(); ++i)
    for (size_t j = i + 1; j < cues.size(); ++j) {
      const double s = SpectrumDistance(ms[i], ms[j]), e = EnvelopeDistance(ms[i], ms[j]);
      // Both distances must be under their limits, so cues alike in spectrum but not in envelope,
      // such as 3.0 and 12.0, are not listed.
      if (s < 8.0 && e < 10.0)
        std::printf("  %-22s %-22s %5.1f %5.1f\n", cues[i].name.c_str(), cues[j].name.c_str(), s, e);
    }
}

int RenderMusic(const std::string& content, double seconds, const std::string& file) {
  std::ifstream in(content + "/audio/music.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  // With exceptions off, text that does not parse, including the empty text of an unopened file,
  // becomes a discarded JSON value and goes to Create instead of throwing.
  const auto music = tare::MusicStream::Create(nlohmann::json::parse(text.str(), nullptr, false), &error);
  if (!music) {
    std::fprintf(stderr, "tare_sound: music.json%s\n", error.c_str());
    return 1;
  }
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  const auto start = std::chrono::steady_clock::now();
  // Renders in chunks of at most 2048 samples, with the last cut to fit the buffer: one second is
  // 21 full chunks and a final one of 1092.
  for (size_t at = 0; at < samples.size(); at += 2048)
    music->Render(samples.data() + at, std::min<size_t>(2048, samples.size() - at));
  // Taken before measuring and writing, so the time covers rendering alone.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const Measure m = MeasureSound(samples);
  std::printf("music: %.0f s in %.0f ms (%.2f ms per 2048-sample chunk); one pass of the form %.1f s\n",
              seconds, ms, ms / (samples.size() / 2048.0), music->formBars() * music->barSeconds());
  std::printf("band loudness %.1f dB (loudest 100 ms), %.1f dB average, peak %.1f dB\n", m.loudness,
              m.average, m.peak);
  return WriteWav(file, samples) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = tare::DefaultContentDir();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The option may stand anywhere and the last one wins; without a value after it, it is kept as
    // an ordinary argument.
    if (a == "--content" && i + 1 < argc)
      content = argv[++i];
    else
      args.push_back(a);
  }
  if (args.empty()) return Usage();
  // Handled before RenderCues, so music does not wait for the cues or fail with them.
  if (args[0] == "music" && args.size() == 3)
    return RenderMusic(content, std::atof(args[1].c_str()), args[2]);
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
      const std::string file = args[1] + "/" + c.name + ".wav";
      // The first failed write ends the run, leaving the files already written in place.
      if (!WriteWav(file, c.samples)) {
        std::fprintf(stderr, "tare_sound: cannot write %s\n", file.c_str());
        return 1;
      }
    }
    return 0;
  }
  // Reached by an unknown command or a wrong argument count.
  return Usage();
}
