/*
 * Advances game and real time, and runs coroutines and delayed calls for their owning components
 * once they are due. Start resumes a routine up to its first wait; a wait passes through
 * WaitAwaiter into Suspend, which stamps the entry with the clock, and Run later resumes it. Run
 * relies on frameCount having risen, since an entry armed in the current frame is passed over.
 * Finished entries stay listed until Compact, because callbacks may start or stop others mid-loop.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <limits>

namespace tare {

namespace {
// Absorbs rounding in summed steps: ten steps of 0.1 add up to 0.9999999999999999, just short of a
// wait of 1.
constexpr double kWaitTolerance = 1e-6;
}

void Clock::Advance(double realDt) {
  unscaledDeltaTime = static_cast<float>(realDt);
  const double scaled = realDt * static_cast<double>(timeScale);
  deltaTime = static_cast<float>(scaled);
  time += scaled;
  unscaledTime += realDt;
  ++frameCount;
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  TARE_ASSERT(p.scheduler, "a routine waited without being started by a component");
  p.scheduler->Suspend(p.entry, seconds);
}

Scheduler::~Scheduler() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

Scheduler::Entry* Scheduler::FindEntry(uint64_t id) {
  for (auto& e : entries_)
    if (e->id == id) return e.get();
  return nullptr;
}

uint64_t Scheduler::Start(Component& owner, Routine&& routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  if (!owner.object().activeInHierarchy()) {
    LogWarning("a routine was not started: object '" + owner.object().Path() + "' is hidden");
    h.destroy();
    return 0;
  }
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner.id();
  e->handle = h;
  // Both are set before Resume, because the first co_await already reads them.
  h.promise().scheduler = this;
  h.promise().entry = e->id;
  // Entries sit behind unique_ptr, so this reference survives the list growing while the routine
  // starts others.
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  const uint64_t id = ref.id;
  Resume(ref);
  return id;
}

void Scheduler::CallLater(Component& owner, double seconds, std::function<void()> fn) {
  if (!owner.object().activeInHierarchy()) {
    LogWarning("a delayed call was dropped: object '" + owner.object().Path() + "' is hidden");
    return;
  }
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner.id();
  e->call = std::move(fn);
  e->waitStart = clock_.time;
  e->waitSeconds = seconds;
  e->armedFrame = clock_.frameCount;
  entries_.push_back(std::move(e));
}

void Scheduler::Suspend(uint64_t id, double seconds) {
  Entry* e = FindEntry(id);
  TARE_ASSERT(e, "a routine waited after it was stopped");
  e->waitStart = clock_.time;
  e->waitSeconds = seconds < 0.0 ? 0.0 : seconds;
  // A negative wait, as NextFrame passes, means the next frame rather than a duration.
  e->nextFrame = seconds < 0.0;
  e->armedFrame = clock_.frameCount;
}

void Scheduler::Finish(Entry& e) {
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.call = nullptr;
  e.done = true;
}

void Scheduler::Resume(Entry& e) {
  e.running = true;
  ++depth_;
  e.handle.resume();
  --depth_;
  e.running = false;
  // A running coroutine cannot be destroyed, so a stop from inside it is only marked and carried
  // out here; final_suspend keeps the finished frame alive for done().
  if (e.cancelled || e.handle.done()) Finish(e);
}

void Scheduler::StopOwner(const Component& owner) {
  const SlotId id = owner.id();
  for (auto& e : entries_) {
    if (e->done || !(e->owner == id)) continue;
    if (e->running)
      e->cancelled = true;
    else
      Finish(*e);
  }
}

size_t Scheduler::CountFor(const Component& owner) const {
  const SlotId id = owner.id();
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
    return !e->done && !e->cancelled && e->owner == id;
  }));
}

double Scheduler::NextDue() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& e : entries_) {
    if (e->done || e->cancelled || e->running) continue;
    // A 0.5 s wait begun at 2.0 has 0.3 left when the time is 2.2; overdue entries count as 0.
    const double due = e->nextFrame ? 0.0 : e->waitStart + e->waitSeconds - clock_.time;
    next = std::min(next, std::max(0.0, due));
  }
  return next;
}

void Scheduler::Run() {
  // Entries added while running (new routines, new calls) wait for a later frame.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.done || e.cancelled || e.running) continue;
    if (e.armedFrame >= clock_.frameCount) continue;
    if (!e.nextFrame && clock_.time - e.waitStart < e.waitSeconds - kWaitTolerance) continue;
    Component* owner = detail::LookupComponent(e.owner);
    // A hidden or vanished owner ends the entry for good once it is due; showing the object again
    // does not revive it.
    if (!owner || !owner->object().activeInHierarchy()) {
      Finish(e);
      continue;
    }
    if (e.call) {
      // Moved out and marked done first, so StopOwner called from fn skips this entry and does not
      // clear the function while it runs.
      auto fn = std::move(e.call);
      e.done = true;
      ++depth_;
      fn();
      --depth_;
      continue;
    }
    Resume(e);
  }
  // A nested Run must not erase entries that the outer loop still indexes.
  if (depth_ == 0) Compact();
}

void Scheduler::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const std::unique_ptr<Entry>& e) { return e->done && !e->running; }),
                 entries_.end());
}

}  // namespace tare
