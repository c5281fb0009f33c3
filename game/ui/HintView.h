#pragma once
// The hint on the main panel: asked for by its button, it shows the next move
// of a shortest win from the level as it stands (the ghost hand carrying the
// prop to take to where it goes, a few times over), or, when no win is left,
// says so and offers the replay. Each hint asked for goes to the analytics
// with the number used on this level so far.

#include "engine/ui/UI.h"
#include "game/core/Map.h"
#include "game/solver/Hint.h"
#include "game/ui/GhostHand.h"

namespace tare {

class HintView : public Component {
  TARE_COMPONENT(HintView)
  Ref<GhostHand> ghost;  // the scene's ghost hand (the lessons' too)
  ObjRef card;           // the line shown when no move can be offered
  Ref<Text> text_Hint;
  Ref<Button> btn_Replay;  // on the card: the replay it offers

  void Declare(Fields& f) override;
  // Binds the card's replay button to the main panel's replay (once).
  void Init();
  // The hint button: nothing unless the level is in play and the player may move.
  void Ask();
  void Hide();
  void OnFrame() override;

  // What the last hint found, and how many this level number has used.
  const solver::Hint& last() const { return _last; }
  int32_t used() const { return _used; }
  // The objects the hand goes between (the scale for a drop on it; the prop
  // itself, pressed and let go, for a lift off the scale).
  ObjRef from() const { return _from; }
  ObjRef to() const { return _to; }
  bool showingMove() const { return _showing; }

 private:
  void Count();
  void ShowMove(Map& level);
  void ShowCard(const char* lineKey, bool replay);

  solver::Hint _last;
  int32_t _used = 0;
  int32_t _levelNumber = -1;
  Ref<Map> _level;  // the level the hint was about: another one hides it
  ObjRef _from;
  ObjRef _to;
  float _time = 0.f;
  bool _showing = false;
  bool _cardUp = false;
  uint64_t _askedFrame = 0;  // the press that asked is not one that dismisses
  bool _bound = false;
};

}  // namespace tare
