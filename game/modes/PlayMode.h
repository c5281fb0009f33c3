#pragma once
// A way of playing of the game's own, beside the main list: a level replayed
// from the chapter map, the daily puzzle, the endless list, a shared link's
// level, the editor's play-test. A mode says which level template is set up
// in place of the list's, what its win keeps (in the progress store, never in
// the settings), what NEXT does and which panel the way back ends on. The
// main list's "Map" and "Level" are never touched by a mode, and while one
// is entered the publishing SDK hears nothing (PlayModes).

#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

class Map;

class PlayMode {
 public:
  virtual ~PlayMode() = default;
  // "chapter", "daily", "endless", "link", "test": in logs and the driver's state.
  virtual const char* kind() const = 0;
  // The level template to set up now (a template root of the world), or null
  // when the mode has none (the list's level is set up instead).
  virtual Map* Template(World& world) = 0;
  // The template's index in the play list, or -1 for a level of no list.
  virtual int32_t listIndex() const { return -1; }
  // The win view is shown: the level was won in `moves`, earning `stars`.
  virtual void Won(World& /*world*/, int32_t /*moves*/, int32_t /*stars*/) {}
  // NEXT on the win view: true when the mode goes on to another level of its
  // own (Template then gives it); false leaves the mode.
  virtual bool Advance(World& /*world*/) { return false; }
  // The panel the way back to the menu ends on.
  virtual Object* Home(World& world) = 0;
  // The driver's "mode" answer: at least {"kind": ...}.
  virtual nlohmann::json State() const { return {{"kind", kind()}}; }
};

}  // namespace tare
