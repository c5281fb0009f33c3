/*
 * Moves the endless list on as levels are won. Won stores the next place and totals, and must run
 * before Advance, which reads that place through NextReady to find the level to play.
 */
#include "game/modes/EndlessPlay.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/modes/EndlessRun.h"
#include "game/modes/LevelMaker.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void EndlessPlay::Won(World& world, int32_t, int32_t stars) {
  Progress& progress = world.progress();
  StoreBatch batch(progress);
  progress.SetInt(endless::kNextKey, level_ + 1);
  progress.SetInt(endless::kWonKey, progress.GetInt(endless::kWonKey) + 1);
  progress.SetInt(endless::kStarsKey, progress.GetInt(endless::kStarsKey) + stars);
}

bool EndlessPlay::Advance(World& world) {
  int32_t next = 0;
  BuiltLevel built;
  if (!NextReady(world, &next, &built)) return false;
  level_ = next;
  built_ = std::move(built);
  return true;
}

bool EndlessPlay::NextReady(World& world, int32_t* level, BuiltLevel* built) {
  LevelMaker& maker = LevelMaker::Of(world);
  Progress& progress = world.progress();
  // The stored place counts from 0 and may be absent or negative.
  int32_t at = std::max(0, progress.GetInt(endless::kNextKey));
  endless::OrderAhead(maker, at);
  // A seed with no proven level is passed over, the list's place with it.
  for (std::optional<MadeLevel> made; (made = maker.Take(endless::Seed(at)));) {
    // Take has removed this level from the maker, so the caller must keep the one it is given;
    // asking again for the same place would have it made anew.
    BuiltLevel b;
    if (made->ok && b.Build(world, "endless/level" + std::to_string(at) + ".json", made->text)) {
      *level = at;
      *built = std::move(b);
      // Keeps the levels after this one coming while it is played.
      endless::OrderAhead(maker, at + 1);
      return true;
    }
    LogError("endless level " + std::to_string(at) + " passed over: " + (made->ok ? b.error() : made->error));
    // The new place is stored at once, so a failed seed is not tried again later.
    progress.SetInt(endless::kNextKey, ++at);
    endless::OrderAhead(maker, at);
  }
  return false;
}

Object* EndlessPlay::Home(World& world) {
  UIManager* ui = UIManager::Instance(world).get();
  return ui && ui->startPanel ? &ui->startPanel->object() : nullptr;
}

nlohmann::json EndlessPlay::State() const {
  // Reported from 1, though the list counts from 0.
  return {{"kind", kind()}, {"level", level_ + 1}};
}

}  // namespace tare
