#pragma once
// The hint on the main panel: asked for by its button, it shows the next move
// of a shortest win from the level as it stands (the ghost hand carrying the
// prop to take to where it goes, a few times over), or, when no win is left,
// says so and offers the replay. Each hint asked for goes to the analytics
// with the number used on this level so far.
//
// The answers come from the level's hint book (solver::HintBook), whose
// search of the level's whole graph runs a few states a frame from the
// moment the level is set up, in a world of its own.

#include <memory>
#include <string>
#include <utility>

#include "engine/ui/UI.h"
#include "game/core/Map.h"
#include "game/solver/Hint.h"
#include "game/solver/HintBook.h"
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
  // The main panel's hint button on the next frame, once the level set up
  // in this one stands alone (the fail view's hint, after its replay).
  void AskOnNextFrame() { _askNextFrame = world().frameCount(); }
  void OnFrame() override;

  // What the last hint found, and how many this level number has used.
  const solver::Hint& last() const { return _last; }
  int32_t used() const { return _used; }
  // The objects the hand goes between (the scale for a drop on it; the prop
  // itself, pressed and let go, for a lift off the scale).
  ObjRef from() const { return _from; }
  ObjRef to() const { return _to; }
  bool showingMove() const { return _showing; }
  // The move shown, as the driver's `drag` takes it ([FROM, TO]); empty names
  // while none is shown.
  const std::pair<std::string, std::string>& shownMove() const { return _named; }
  // The book of the level in play, once set up (null before).
  const solver::HintBook* book() const { return _book.book.get(); }

  // States the book's search expands in one frame: about 1 ms on a desktop
  // core, a few on a modest phone; the largest shipped level's book is done
  // in about two seconds of play. A count, not a time, so that headless runs
  // answer the same hints at the same frame whatever the machine's load.
  static constexpr size_t kBookStatesPerFrame = 32;

 private:
  void Study();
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
  uint64_t _askedFrame = 0;    // the press that asked is not one that dismisses
  uint64_t _askNextFrame = 0;  // the frame AskOnNextFrame was called in, or 0
  bool _bound = false;
  // A copy of the view (a template instantiated) studies its own level.
  struct Book {
    std::unique_ptr<solver::HintBook> book;
    Book() = default;
    Book(const Book&) {}
    Book& operator=(const Book&) { return *this; }
  };
  Book _book;
  std::pair<std::string, std::string> _named;
};

}  // namespace tare
