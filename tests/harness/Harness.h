#pragma once
// What the random harnesses against the real game share: their command
// line, the clock they run to, what a run that went wrong leaves behind
// (its input, to replay by hand), and the signs of a sanitizer's report.
//
//   HARNESS [--seconds N | --cases N] [--seed N] [--artifacts DIR] [--check-every N]
//
// A harness runs cases until N seconds have passed (default 10), or exactly
// N cases with --cases, each from its own seed (the first is --seed, default
// from the clock), and stops at the first failure: it prints the seed and
// what was wrong, writes the failing input into DIR (default
// build-fuzz/artifacts under the source tree) and exits 1. --check-every is
// the mutated content's: `tare --check` on one case in N (default 8; 0:
// never).
//
// CTest runs a fixed number of cases from a fixed seed, so that every
// machine, loaded or not, plays the same cases: a run bounded by the clock
// would play fewer on a busy machine and others on a fast one. For the same
// reason a tool run (RunTare) counts as hung by its own CPU time, not by the
// clock's.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/GameProcess.h"

namespace tare::harness {

struct Options {
  double seconds = 10;
  int cases = 0;  // when above 0, exactly this many cases and no time bound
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
    else if (a == "--cases")
      o->cases = std::atoi(v.c_str());
    else if (a == "--seed")
      o->seed = unsigned(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--artifacts")
      o->artifacts = v;
    else if (a == "--check-every")
      o->checkEvery = std::atoi(v.c_str());
    else
      return false;
  }
  return argc % 2 == 1 && o->seconds > 0 && o->cases >= 0;
}

// When a harness stops: after its number of cases, or when its time is up.
class Deadline {
 public:
  explicit Deadline(const Options& o)
      : cases_(o.cases),
        end_(std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(o.seconds))) {}
  // Whether the run ends before its case number `done` (counted from 0).
  bool over(int done) const { return cases_ > 0 ? done >= cases_ : std::chrono::steady_clock::now() >= end_; }

 private:
  int cases_;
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

using e2e::json;

// Changes values of a JSON document at random, from its seed: a number made
// extreme, negative or huge, a text emptied or swapped, a flag flipped, an
// array emptied, cut or grown, a key removed or added, a value of another type.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  // Changes one value somewhere in `doc`; says what and where.
  std::string Mutate(json& doc) {
    std::vector<std::pair<json*, std::string>> nodes;
    Collect(doc, "", &nodes);
    auto& [node, pointer] = nodes[size_t(Int(0, int(nodes.size()) - 1))];
    const std::string before = node->dump().substr(0, 60);
    Change(*node);
    return pointer + ": " + before + " -> " + node->dump().substr(0, 60);
  }

 private:
  static void Collect(json& j, const std::string& at, std::vector<std::pair<json*, std::string>>* out) {
    out->push_back({&j, at});
    if (j.is_object())
      for (auto& [key, value] : j.items()) Collect(value, at + "/" + key, out);
    if (j.is_array())
      for (size_t i = 0; i < j.size(); ++i) Collect(j[i], at + "/" + std::to_string(i), out);
  }

  void Change(json& j) {
    if (j.is_number()) {
      static const double kNumbers[] = {0,    -1,    1e9,   -1e9, 2147483647, -2147483648.0, 4294967296.0,
                                        1e30, -1e30, 1e-30, 0.5,  1e308};
      const double was = j.get<double>();
      const int how = Int(0, 3);
      if (how == 0)
        j = was * 1000;
      else if (how == 1)
        j = -was;
      else
        j = kNumbers[Int(0, int(std::size(kNumbers)) - 1)];
      if (Int(0, 1) == 0 && j.get<double>() == std::floor(j.get<double>()) &&
          std::fabs(j.get<double>()) < 9e18)
        j = int64_t(j.get<double>());
      return;
    }
    if (j.is_string()) {
      static const char* kTexts[] = {"", "Water", "scale", "/Nope", "@levels/nope.json", "prefabs/scale.json",
                                     "x"};
      j = kTexts[Int(0, int(std::size(kTexts)) - 1)];
      return;
    }
    if (j.is_boolean()) {
      j = !j.get<bool>();
      return;
    }
    if (j.is_array() && !j.empty()) {
      const int how = Int(0, 3);
      if (how == 0)
        j = json::array();
      else if (how == 1)
        j.erase(j.begin() + Int(0, int(j.size()) - 1));
      else if (how == 2)
        j.push_back(j[size_t(Int(0, int(j.size()) - 1))]);
      else
        j = json::array({j[0], j[0], j[0]});
      return;
    }
    if (j.is_object() && !j.empty()) {
      const int how = Int(0, 2);
      auto it = j.begin();
      std::advance(it, Int(0, int(j.size()) - 1));
      if (how == 0)
        j.erase(it);
      else if (how == 1)
        j["unknownField"] = 1;
      else
        *it = nullptr;
      return;
    }
    j = Int(0, 1) == 0 ? json(nullptr) : json("text");
  }

  std::mt19937 random_;
};

// Runs the game's binary with `args`, its output into `log`: its exit code,
// -1 when it did not end within `cpuSeconds` of its own CPU time (or ten
// times as long on the clock, for one that blocks without working), -2 -
// signal when it died; `out` receives what it wrote. CPU time, so that a
// loaded machine does not make a slow run look hung.
inline int RunTare(const std::vector<std::string>& args, const std::string& log, int cpuSeconds,
                   std::string* out) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds + 5)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::alarm(static_cast<unsigned>(cpuSeconds) * 10);
    std::vector<char*> argv = {const_cast<char*>(TARE_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TARE_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  *out = ReadAll(log);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Past the soft CPU bound the run is told (SIGXCPU), past the hard one killed.
  const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (sig == SIGXCPU || sig == SIGKILL || sig == SIGALRM) return -1;
  return -2 - sig;
}

}  // namespace tare::harness
