// Levels made in the background: each order is made once, away from the
// frame's thread, handed back once; a maker that goes with its world finishes
// the order in hand and drops the rest.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "game/modes/LevelMaker.h"

namespace tare {
namespace {

using namespace std::chrono_literals;

std::optional<MadeLevel> Await(LevelMaker& maker, uint64_t seed) {
  for (int i = 0; i < 500; ++i) {
    if (auto made = maker.Take(seed)) return made;
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

TEST(LevelMaker, MakesEachOrderOnceAwayFromTheFrameAndHandsItBackOnce) {
  ASSERT_TRUE(LevelMaker::threaded());
  std::atomic<int> made{0};
  const std::thread::id frame = std::this_thread::get_id();
  std::atomic<bool> offFrame{true};
  LevelMaker maker;
  maker.SetJob([&](const LevelOrder& o) {
    if (std::this_thread::get_id() == frame) offFrame = false;
    ++made;
    MadeLevel m;
    m.ok = o.seed != 13;
    m.error = m.ok ? "" : "no variation was accepted";
    m.text = "level " + std::to_string(o.seed);
    return m;
  });
  maker.Order({7, 40});
  maker.Order({7, 40});  // the same seed again: made once
  maker.Order({13, 40});
  const std::optional<MadeLevel> seven = Await(maker, 7);
  ASSERT_TRUE(seven);
  EXPECT_TRUE(seven->ok);
  EXPECT_EQ(seven->text, "level 7");
  EXPECT_EQ(seven->order.difficultyTenths, 40);
  EXPECT_FALSE(maker.Take(7)) << "handed over once";
  const std::optional<MadeLevel> thirteen = Await(maker, 13);
  ASSERT_TRUE(thirteen);
  EXPECT_FALSE(thirteen->ok);
  EXPECT_EQ(thirteen->error, "no variation was accepted");
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(offFrame);
  EXPECT_EQ(maker.pending(), 0u);
}

TEST(LevelMaker, GoingWithItsWorldFinishesTheOrderInHandAndDropsTheRest) {
  std::atomic<int> made{0};
  std::atomic<bool> started{false};
  {
    LevelMaker maker;
    maker.SetJob([&](const LevelOrder&) {
      started = true;
      std::this_thread::sleep_for(50ms);
      ++made;
      return MadeLevel{};
    });
    for (uint64_t seed = 1; seed <= 20; ++seed) maker.Order({seed, 0});
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace tare
