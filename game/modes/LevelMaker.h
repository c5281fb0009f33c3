#pragma once
// Levels made in the background for the game's own modes (the daily puzzle,
// the endless list): orders are queued from the frame's thread and made one
// at a time by a job that may take a second, away from the frame, and every
// finished level is handed back on the frame's thread by Take. Nothing made
// is shown before the job has proven it (a job answers a level only with the
// solver's verdict that it is won).
//
// On the desktop the job runs on a thread of the maker's own: a search takes
// far longer than a frame, and a thread is the one way to run it whole
// without stopping the frame (the generator keeps a world of its own, so it
// shares nothing with the frame's). The thread is joined when the maker goes
// with its world: the order in hand is finished first (at most one level's
// search), the others are dropped.
//
// A headless run makes each order at once, on the frame's thread, as it is
// ordered (SetInline): a run there has no frame to keep smooth, and so gives
// the same answers every time, whenever a thread would have finished.
//
// The browser has no threads: there the orders go to the page's worker
// (SetRemote, Services::worker), a second module that runs the generator
// apart from the page's frames, and its answers are taken as they come.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Services.h"
#include "engine/scene/Scene.h"

namespace tare {

struct LevelOrder {
  uint64_t seed = 0;
  int32_t difficultyTenths = 0;  // 0: any
};

struct MadeLevel {
  LevelOrder order;
  bool ok = false;
  std::string error;  // why no level came out
  std::string text;   // the level file, proven by the solver
  int32_t fewestMoves = 0;
};

class LevelMaker : public WorldExtension {
 public:
  using Job = std::function<MadeLevel(const LevelOrder&)>;

  static LevelMaker& Of(World& world) { return world.Extension<LevelMaker>(); }
  ~LevelMaker() override;

  static bool threaded();
  // The job that makes a level; a job set after the first order is made
  // is ignored.
  void SetJob(Job job);
  bool hasJob() const { return static_cast<bool>(job_) || remote_ != nullptr; }
  // Orders posted to a worker in place of the job (the browser's).
  void SetRemote(WorkerBridge* worker) { remote_ = worker; }
  // Orders made at once on the caller's thread (headless runs).
  void SetInline(bool on) { inline_ = on; }
  bool isInline() const { return inline_; }
  // Queues an order, unless the same seed is queued, in hand or made.
  void Order(const LevelOrder& order);
  // A finished level of `seed`, handed over once; nothing while it is made.
  std::optional<MadeLevel> Take(uint64_t seed);
  // Orders queued or in hand.
  size_t pending() const;

 private:
  void Run();
  MadeLevel Make(const LevelOrder& order);
  Job job_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<LevelOrder> queue_;
  std::optional<uint64_t> inHand_;
  std::vector<MadeLevel> done_;
  bool stop_ = false;
  bool inline_ = false;
  WorkerBridge* remote_ = nullptr;
  std::vector<uint64_t> posted_;  // orders the worker has not answered yet
  std::thread thread_;
};

}  // namespace tare
