#pragma once
// The mode in play, per world (at most one), and the moves between a mode and
// the main list. Entering sets the mode's level up from the menu and plays it
// the way START plays the list's; leaving sets the list's level up again and
// goes back to the menu view, ending on the mode's own panel. With no mode
// entered nothing here acts, and the game is the main list's alone.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "game/modes/PlayMode.h"

namespace tare {

class PlayModes : public WorldExtension {
 public:
  static PlayModes& Of(World& world) { return world.Extension<PlayModes>(); }

  PlayMode* mode() const { return mode_.get(); }
  // The publishing SDK hears nothing now: a mode's level is set up or in
  // play, or the list's is set up again as a mode is left (the SDK last
  // heard of that level when it was first set up).
  bool silent() const { return mode_ != nullptr || leaving_; }

  // From a menu panel: the mode's level is set up (hidden until the scenery
  // uncovers it) and play starts after the menu-to-play transition.
  void Enter(World& world, std::unique_ptr<PlayMode> mode);
  // From play or the result panel: back to the menu view, the list's level
  // set up again behind the cover, ending on the mode's home panel.
  void Leave(World& world);
  // NEXT on the win view of a mode's level.
  void Next(World& world);
  // The win view of a mode's level is shown.
  void Won(World& world, int32_t moves, int32_t stars);

  // The game's own log (never the SDK's channel).
  static void Log(World& world, const std::string& event, nlohmann::json params);
  // The driver's "mode" answer: null with no mode entered.
  nlohmann::json State() const;

 private:
  std::unique_ptr<PlayMode> mode_;
  bool leaving_ = false;
};

}  // namespace tare
