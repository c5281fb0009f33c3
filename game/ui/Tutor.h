#pragma once
// Teaches each mechanic once (game/play/Mechanic.h: what one drag does, "the
// flamethrower melts the candle" apart from "the ice melts on the burner").
// On a level whose recorded solution holds a move of a mechanic the player
// has not done yet, the ghost hand shows that move, held prop onto partner,
// from a moment after play is released (never under the tap-to-start
// overlay, whose touch only releases play) until the player picks something up;
// it comes back after `idleSeconds` of play without progress, or after
// `firstDelay` when a move opens a lesson not yet shown on this level (the
// stick catches fire only while the wood burns). A one-line caption says the
// rule while the hand shows it, and goes at the player's next move. Doing a
// move of the mechanic anywhere stores it as done (progress key
// "Taught_<mechanic>", in the game's own progress store), so later levels
// show no hand for it, across restarts too.
//
// The mechanic of each recorded move is the one it plays where the solution
// has brought the level, found once per level by replaying the solution in a
// search world of its own; a lesson is shown only while the move would play
// that mechanic now.

#include <bitset>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/effects/CaptionCard.h"
#include "game/play/Mechanic.h"
#include "game/ui/GhostHand.h"

namespace tare {

class Map;

class Tutor : public Singleton<Tutor> {
  TARE_COMPONENT(Tutor)
  Ref<GhostHand> hand;
  Ref<CaptionCard> caption;  // the lesson's rule, shown with the hand
  float firstDelay = 0.8f;  // after play is released on a new level, or a lesson opens
  float idleSeconds = 8.f;  // without progress, before the hand comes back

  static constexpr const char* kTaughtPrefix = "Taught_";

  void Declare(Fields& f) override;
  void OnFrame() override;
  // The player did a move of this mechanic.
  void Performed(Mechanic mechanic);
  bool Taught(Mechanic mechanic) const;
  // The string-table key of a mechanic's caption ("caption_melt_wax").
  static std::string CaptionKey(Mechanic mechanic);

  struct Lesson {
    ObjRef from, to;
    Mechanic mechanic = Mechanic::Scale;
  };
  // The first move of the current level's recorded solution whose mechanic
  // is not done yet, when both of its objects are there and the move would
  // play that mechanic now; empty otherwise.
  Lesson FindLesson() const;

 private:
  void NewLevel();
  void Progress();
  void ShowLesson(const Lesson& lesson);
  void HideCaption();
  Ref<Map> _level;
  std::vector<Mechanic> _recorded;  // the mechanic of each recorded move
  std::bitset<kMechanics> _shownHere;
  size_t _onScale = 0;
  float _wait = 0.f;  // seconds of idle play before the hand shows
  ObjRef _lessonFrom, _lessonTo;
};

}  // namespace tare
