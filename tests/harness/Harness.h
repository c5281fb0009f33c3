#pragma once
// What the random harnesses against the real game share: their command
// line, the clock they run to, what a run that went wrong leaves behind
// (its input, to replay by hand), and the signs of a sanitizer's report.
//
//   HARNESS [--seconds N] [--seed N] [--artifacts DIR] [--check-every N]
//
// A harness runs cases until N seconds have passed (default 10), each from
// its own seed (the first is --seed, default from the clock), and stops at
// the first failure: it prints the seed and what was wrong, writes the
// failing input into DIR (default build-fuzz/artifacts under the source
// tree) and exits 1. --check-every is the mutated content's: `tare --check`
// on one case in N (default 8; 0: never).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/GameProcess.h"

namespace tare::harness {

struct Options {
  double seconds = 10;
  unsigned seed = 0;
  std::string artifacts = std::string(TARE_SOURCE_DIR) + "/build-fuzz/artifacts";
  int checkEvery = 8;
};

inline bool ParseOptions(int argc, char** argv, Options* o) {
  o->seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--seconds")
      o->seconds = std::atof(v.c_str());
    else if (a == "--seed")
      o->seed = unsigned(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--artifacts")
      o->artifacts = v;
    else if (a == "--check-every")
      o->checkEvery = std::atoi(v.c_str());
    else
      return false;
  }
  return argc % 2 == 1 && o->seconds > 0;
}

// Runs until the time is up.
class Deadline {
 public:
  explicit Deadline(double seconds)
      : end_(std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(seconds))) {}
  bool over() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

// The game answered (an error answer included), rather than exiting or hanging.
inline bool Answered(const nlohmann::json& j) {
  return j.is_object() && j.contains("ok") && !j.contains("broken");
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A sanitizer's report, or an abort, in what a game wrote on stderr.
inline bool SanitizerReported(const std::string& err) {
  for (const char* sign : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "AddressSanitizer:", "tare: assertion failed", "tare: fatal", "terminate called"})
    if (err.find(sign) != std::string::npos) return true;
  return false;
}

// Keeps a failing input for replaying, and says where it went.
inline std::string KeepArtifact(const Options& o, const std::string& name, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(o.artifacts, ec);
  const std::string path = o.artifacts + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace tare::harness
