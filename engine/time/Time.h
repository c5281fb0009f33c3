#pragma once
// The clock, timed routines (C++20 coroutines) and delayed calls.
//
// A routine is a coroutine returning Routine that waits with
//   co_await Wait(0.5);     // seconds of game time
//   co_await NextFrame();   // resume at the next frame's routine phase
// Component::StartRoutine runs it at once up to its first wait. A wait of S
// seconds resumes on the first frame at which the game time elapsed since the
// wait began is >= S (1e-6 tolerance). Awaiters only register the coroutine
// with the scheduler; the scheduler resumes it from the frame loop (no
// symmetric transfer, which the web toolchain cannot build).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Compat.h"
#include "engine/scene/Scene.h"

namespace tare {

class Clock {
 public:
  double time = 0.0;            // scaled game time since start
  double unscaledTime = 0.0;    // real time since start
  float deltaTime = 0.f;        // this frame's scaled step
  float unscaledDeltaTime = 0.f;
  float timeScale = 1.f;
  uint64_t frameCount = 0;
  int targetFrameRate = 100;

  void Advance(double realDt);
};

class Scheduler;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint64_t entry = 0;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_{};
};

struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitAwaiter Wait(double seconds) { return WaitAwaiter{seconds}; }
inline WaitAwaiter NextFrame() { return WaitAwaiter{-1.0}; }

// Runs routines and delayed calls for their owners (frame phase 5).
class Scheduler {
 public:
  explicit Scheduler(Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;

  uint64_t Start(Component& owner, Routine&& routine);
  void CallLater(Component& owner, double seconds, std::function<void()> fn);
  // Stops every routine and delayed call of the owner, for good.
  void StopOwner(const Component& owner);
  void Run();

  size_t CountFor(const Component& owner) const;
  size_t size() const { return entries_.size(); }
  // Game time until the next routine or delayed call is due: 0 for one that
  // waits for the next frame, infinity when none waits. Lets a tool step a
  // world from one event to the next instead of by a fixed step.
  double NextDue() const;

  // Called by WaitAwaiter.
  void Suspend(uint64_t id, double seconds);

 private:
  struct Entry {
    uint64_t id = 0;
    SlotId owner;
    Routine::Handle handle{};
    std::function<void()> call;
    double waitStart = 0.0;
    double waitSeconds = 0.0;
    bool nextFrame = false;
    bool running = false;
    bool cancelled = false;
    bool done = false;
    uint64_t armedFrame = 0;  // the frame in which the wait began
  };
  Entry* FindEntry(uint64_t id);
  void Resume(Entry& e);
  void Finish(Entry& e);
  void Compact();

  Clock& clock_;
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;  // > 0 while a routine or call runs
};

}  // namespace tare
