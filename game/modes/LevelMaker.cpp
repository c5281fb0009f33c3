/*
 * Takes orders for levels and hands each finished one back once, by seed. Order sends the work one
 * of three ways: to the remote worker, to the job at once on the caller's thread, or to a queue
 * that Run empties on a thread of its own. The mutex guards the queue, the order in hand and the
 * finished levels, and is never held while the job runs.
 */
#include "game/modes/LevelMaker.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tare {

namespace {

// A worker's answer, {"ok", "text", "error"}; anything else is no level.
MadeLevel FromAnswer(uint64_t seed, const std::string& answer) {
  MadeLevel made;
  made.order.seed = seed;
  // Parsing without exceptions turns bad text into a discarded value, which is no object and so is
  // refused below.
  const nlohmann::json a = nlohmann::json::parse(answer, nullptr, false);
  if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) {
    made.error = "the worker's answer is not one: " + answer.substr(0, 80);
    return made;
  }
  // An answer that claims success but has no text is not ok.
  made.ok = a["ok"].get<bool>() && a.contains("text") && a["text"].is_string();
  if (made.ok) made.text = a["text"].get<std::string>();
  if (a.contains("error") && a["error"].is_string()) made.error = a["error"].get<std::string>();
  return made;
}

}  // namespace

bool LevelMaker::threaded() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

LevelMaker::~LevelMaker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the thread cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LevelMaker::SetJob(Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The thread reads job_ without the lock, so the job must not change once it runs.
  if (!thread_.joinable()) job_ = std::move(job);
}

void LevelMaker::Order(const LevelOrder& order) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto same = [&](const LevelOrder& o) { return o.seed == order.seed; };
    if (std::any_of(queue_.begin(), queue_.end(), same) || inHand_ == order.seed ||
        std::any_of(done_.begin(), done_.end(), [&](const MadeLevel& m) { return m.order.seed == order.seed; }))
      return;
    if (remote_) {
      if (std::find(posted_.begin(), posted_.end(), order.seed) != posted_.end()) return;
      posted_.push_back(order.seed);
      // The seed travels as text because a JavaScript number is exact only up to 2^53; the same
      // text is the key Take asks with.
      const nlohmann::json request = {{"seed", std::to_string(order.seed)}, {"tenths", order.difficultyTenths}};
      remote_->Post(std::to_string(order.seed), request.dump());
      return;
    }
    if (!inline_ || !job_) {
      queue_.push_back(order);
      if (!threaded() || !job_) return;
      // The thread starts with the first new order that finds a job.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
  }
  if (inline_ && job_) {
    // Made after the lock above is released: the mutex is not recursive, and it is locked again to
    // store the result.
    MadeLevel made = Make(order);
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(std::move(made));
    return;
  }
  wake_.notify_one();
}

MadeLevel LevelMaker::Make(const LevelOrder& order) {
  MadeLevel made;
  // An exception leaving the thread's function would end the program, so it becomes a failed level
  // instead.
  try {
    made = job_(order);
  } catch (const std::exception& e) {
    made = MadeLevel{};
    made.error = std::string("the level could not be made: ") + e.what();
  }
  // Take searches by the order's seed, so it is set here whatever the job returned.
  made.order = order;
  return made;
}

std::optional<MadeLevel> LevelMaker::Take(uint64_t seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (remote_) {
    const auto at = std::find(posted_.begin(), posted_.end(), seed);
    if (at == posted_.end()) return std::nullopt;
    const std::optional<std::string> answer = remote_->Take(std::to_string(seed));
    if (!answer) return std::nullopt;
    posted_.erase(at);
    return FromAnswer(seed, *answer);
  }
  const auto it = std::find_if(done_.begin(), done_.end(), [&](const MadeLevel& m) { return m.order.seed == seed; });
  if (it == done_.end()) return std::nullopt;
  MadeLevel made = std::move(*it);
  done_.erase(it);
  return made;
}

size_t LevelMaker::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (inHand_ ? 1 : 0) + posted_.size();
}

void LevelMaker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const LevelOrder order = queue_.front();
    queue_.pop_front();
    // Set before unlocking, so the same seed ordered meanwhile is still seen as a duplicate.
    inHand_ = order.seed;
    lock.unlock();
    MadeLevel made = Make(order);
    lock.lock();
    inHand_.reset();
    done_.push_back(std::move(made));
  }
}

}  // namespace tare
