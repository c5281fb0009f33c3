#pragma once
// The endless list in play (EndlessRun): each win moves the list on and adds
// to what it has won, in the progress store; NEXT plays the next level once
// it is made and proven, or goes back to the start panel while it is not.

#include "game/modes/BuiltLevel.h"
#include "game/modes/PlayMode.h"

namespace tare {

class EndlessPlay : public PlayMode {
 public:
  EndlessPlay(int32_t level, BuiltLevel built) : level_(level), built_(std::move(built)) {}
  const char* kind() const override { return "endless"; }
  Map* Template(World&) override { return built_.map(); }
  void Won(World& world, int32_t moves, int32_t stars) override;
  bool Advance(World& world) override;
  Object* Home(World& world) override;
  nlohmann::json State() const override;

  // The list's next level from the maker, built, passing over seeds that
  // made no level; false while it is still being made.
  static bool NextReady(World& world, int32_t* level, BuiltLevel* built);

 private:
  int32_t level_;
  BuiltLevel built_;
};

}  // namespace tare
