#pragma once
// The real game binary under its automation driver, driven through pipes one
// command line at a time (one JSON answer per line).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/ScratchDir.h"

namespace tare::e2e {

using nlohmann::json;
namespace fs = std::filesystem;

inline constexpr int kAnswerTimeoutMs = 60000;

// A fresh data folder, removed with everything in it at the end.
class TempDir : public test::ScratchDir {
 public:
  TempDir() : ScratchDir("e2e") {}
};

// One run of `tare --headless --driver`: commands on its standard input,
// answers from its standard output; its diagnostics go to a log file in the
// data folder.
class Game {
 public:
  // Without `withRenderer` the run checks the game, not its pictures (no GL).
  explicit Game(const std::string& dataDir, const std::vector<std::string>& extra = {}, bool withRenderer = false) {
    // Never the default folder, which is the player's (a temp folder that
    // could not be made leaves the name empty): the game is then not started.
    if (dataDir.empty()) return;
    std::vector<std::string> args = {TARE_BINARY, "--headless", "--driver", "--data-dir", dataDir,
                                     "--content", std::string(TARE_SOURCE_DIR) + "/content"};
    if (!withRenderer) args.push_back("--no-gl");
    args.insert(args.end(), extra.begin(), extra.end());
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0) return;
    if (::pipe(fromChild) != 0) {
      ::close(toChild[0]);
      ::close(toChild[1]);
      return;
    }
    const std::string log = dataDir + "/stderr.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      ::close(toChild[0]);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      ::close(fromChild[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    if (pid_ < 0) Close();
  }

  ~Game() {
    if (pid_ > 0) {
      Send("quit");
      Wait();
    }
    Close();
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool running() const { return pid_ > 0 && in_ >= 0; }

  // One command, one answer. A broken pipe or a silent game gives an answer
  // with ok false, so a test fails instead of hanging.
  json Send(const std::string& line) {
    if (in_ < 0) return Broken("the game is not running");
    const std::string text = line + "\n";
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return Broken("cannot write '" + line + "' to the game");
      done += static_cast<size_t>(n);
    }
    std::string answer;
    if (!ReadLine(&answer)) return Broken("no answer to '" + line + "'");
    json j = json::parse(answer, nullptr, false);
    if (j.is_discarded()) return Broken("not JSON: " + answer);
    return j;
  }

  // Writes one command without waiting for its answer.
  bool Write(const std::string& line) {
    const std::string text = line + "\n";
    for (size_t done = 0; in_ >= 0 && done < text.size();) {
      const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return in_ >= 0;
  }

  // Ends the game at once (SIGKILL), as a crash or a power cut would.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
    Close();
  }

  // Sends quit and returns the exit status (-1 when it did not exit normally).
  int Quit() {
    const json j = Send("quit");
    EXPECT_TRUE(j.value("ok", false)) << j.dump();
    return Wait();
  }

  json State() { return Send("state"); }
  json Inspect(const std::string& name) { return Send("inspect " + name); }
  double Time() { return State()["time"].get<double>(); }

 private:
  // Not the game's answer: it gave none (`broken` tells it from an error answer).
  static json Broken(const std::string& why) { return json{{"ok", false}, {"error", why}, {"broken", true}}; }

  bool ReadLine(std::string* line) {
    while (true) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, kAnswerTimeoutMs) <= 0) return false;
      char chunk[65536];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Close() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    in_ = out_ = -1;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

inline bool Ok(const json& j) { return j.is_object() && j.value("ok", false); }

}  // namespace tare::e2e
