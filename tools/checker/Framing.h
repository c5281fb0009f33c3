#pragma once
// The content checker's framing, label and pick-area rules for one level,
// at every aspect class of the game manager (4:3, 16:9, 2:1, 19.5:9, 20:9):
//
// - every prop at rest, with its weight label, and every pose an interaction
//   moves a prop to (sockets, tool strokes: each frame of every interaction
//   the level's start offers, and of its recorded solution) lies inside the
//   play view with a margin of 4 % of the width on every side;
// - weight labels at rest overlap neither one another nor an element of the
//   main panel; nor do they after any of those interactions, when the props
//   it shows (halves, charcoal) or moves stand still;
// - at the end of the recorded solution the labels of the props on the plate
//   overlap neither one another nor a prop in front of them, and the result
//   views' cards cover no label (nor, for the scene, the scale's display);
// - every prop on the pick layer is picked by a touch anywhere in a square of
//   44 CSS px about its centre, at rest, on a 360-px-wide phone (a 768-px-wide
//   tablet at 4:3);
// - design rules: every prop, at rest and as the recorded solution shows it,
//   is drawn at least 44 CSS px in its longer side on a 360-px-wide phone of
//   each aspect class; the straight drag of each pickable prop to the scale
//   and to each of its partners, at rest and at each move of the recorded
//   solution, touches nothing on the way that would take it (the scale; for
//   a prop that answers contacts, any other prop).
//
// Each miss is reported once per thing and situation, with the aspect classes
// where it happens, the worst overshoot and how far to move what.

#include <functional>
#include <string>

#include "tools/checker/CheckerLocal.h"

namespace tare::framing {

struct Site {
  // The JSON pointer of an object of the level in its file, by its path
  // segments below the level's root.
  std::function<std::string(const std::vector<std::string>& segments)> pointerAt;
  // The JSON pointer of an entry of the level's Map field (propsPos/3).
  std::function<std::string(const char* field, size_t index)> mapField;
  std::function<void(const std::string& pointer, const std::string& message)> report;
  // A design rule (tools/checker/DesignRules.h) measured on the level: broken
  // with where and why, or held.
  std::function<void(const char* rule, const std::string& pointer, const std::string& message)> broken;
  std::function<void(const char* rule)> held;
};

// `level` is a live copy of the level template after its first frame, in a
// world whose game start-up has run. The copy is left as it was; the rules
// play on copies of their own.
void CheckLevel(World& world, Object& level, const Site& site);

// The result views' cards at every aspect class leave the scale's display in
// sight; once for the scene, since neither depends on the level.
void CheckResultCards(World& world, const std::function<std::string(Object&)>& pointerOf,
                      const std::function<void(const std::string&, const std::string&)>& report);

}  // namespace tare::framing

namespace tare::checker {

// The rules above for the level copy `copy` of `file`, reported into `report`.
void CheckFraming(World& world, ContentLoader& loader, Report& report, DesignRules& design,
                  const std::string& file, Object& copy);
void CheckResultCards(World& world, ContentLoader& loader, Report& report);

}  // namespace tare::checker
