#pragma once
// Teaches each idea once, without words. On a level whose recorded solution
// holds a move of a kind the player has not done yet (an interaction kind of
// the props' dispatch tables, or "scale", a drag onto the scale), the ghost
// hand shows that move, held prop onto partner, from a moment after play is
// released (or offered under the tap-to-start overlay, which a drag passes
// through) until the player picks something up; it comes back after
// `idleSeconds` of play without progress. Doing a move of the kind anywhere
// stores it as done (progress key "Taught_<kind>"), so later levels of the
// kind show no hand, across restarts too.

#include <string>

#include "game/core/Singleton.h"
#include "game/ui/GhostHand.h"

namespace tare {

class Map;

class Tutor : public Singleton<Tutor> {
  TARE_COMPONENT(Tutor)
  Ref<GhostHand> hand;
  float firstDelay = 0.8f;  // after play is released on a new level
  float idleSeconds = 8.f;  // without progress, before the hand comes back

  static constexpr const char* kScaleKind = "scale";
  static constexpr const char* kTaughtPrefix = "Taught_";

  void Declare(Fields& f) override;
  void OnFrame() override;
  // The player did a move of this kind (an interaction kind's name, or "scale").
  void Performed(const std::string& kind);
  bool Taught(const std::string& kind) const;

  struct Lesson {
    ObjRef from, to;
    std::string kind;
  };
  // The first move of the current level's recorded solution whose kind is
  // not done yet, when both of its objects are there; empty otherwise.
  Lesson FindLesson() const;

 private:
  void NewLevel();
  void Progress();
  Ref<Map> _level;
  size_t _onScale = 0;
  float _wait = 0.f;  // seconds of idle play before the hand shows
};

}  // namespace tare
