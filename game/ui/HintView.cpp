/*
 * Turns a request for help into a ghost-hand drag or a text card, and takes either down again. Ask
 * clears what is showing, counts the request, has Study match the book to the level template, and
 * passes the answer to ShowMove or ShowCard. Both restart the shared _time and set _showing or
 * _cardUp, which OnFrame reads to decide when to call Hide. OnFrame also advances the book's
 * search with no hint on screen, so the work goes on between requests.
 */
#include "game/ui/HintView.h"

#include <functional>
#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Services.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/solver/LevelView.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

constexpr const char* kHintEvent = "hint used";
constexpr const char* kDeadEndLine = "no_win";
constexpr const char* kOutOfReachLine = "no_hint";
// The ghost hand shows the move this many times over, then goes.
constexpr int kPasses = 3;
constexpr float kCardSeconds = 4.f;
constexpr float kCardIn = 0.25f;
constexpr float kCardOut = 0.15f;

void Walk(Object& o, const std::function<void(Object&)>& fn) {
  fn(o);
  for (Object* c : o.children()) Walk(*c, fn);
}

}  // namespace

void HintView::Declare(Fields& f) {
  Component::Declare(f);
  f("ghost", ghost);
  f("card", card);
  f("text_Hint", text_Hint);
  f("btn_Replay", btn_Replay);
}

void HintView::Init() {
  // Without a button nothing is marked as bound, so a later call can still bind it; after that,
  // repeated calls add no second listener.
  if (_bound || !btn_Replay) return;
  _bound = true;
  Ref<HintView> self(this);
  btn_Replay->AddListener([self] {
    HintView* v = self.get();
    UIManager* ui = v ? UIManager::Instance(v->world()).get() : nullptr;
    if (!v || !ui || !ui->mainPanel) return;
    v->Hide();
    ui->mainPanel->Replay();
  });
}

void HintView::Ask() {
  MapManager* maps = MapManager::Instance(world()).get();
  Map* level = maps ? maps->currentMap.get() : nullptr;
  if (!level || !GameState::Of(world()).IsStateStart()) return;
  // Hide has to come first: it clears _showing and _named, so after ShowMove it would take down
  // the new hint.
  Hide();
  _askedFrame = world().frameCount();
  Count();
  Study();
  // The book is asked about the level as it stands now, not the template it was built from; a
  // one-off search answers when there is no book.
  _last = _book.book ? _book.book->Answer(level->object()) : solver::FindHint(level->object());
  _level = level;
  switch (_last.kind) {
    case solver::Hint::Kind::Move:
      ShowMove(*level);
      return;
    case solver::Hint::Kind::DeadEnd:
      ShowCard(kDeadEndLine, true);
      return;
    case solver::Hint::Kind::OutOfReach:
      ShowCard(kOutOfReachLine, false);
      return;
    case solver::Hint::Kind::NoLevel:
      return;
  }
}

// A book for the level template in play: a replay plays the same one, the
// next level another.
void HintView::Study() {
  MapManager* maps = MapManager::Instance(world()).get();
  const int32_t at = maps ? maps->currentIndex() : -1;
  const Map* level = maps && at >= 0 && static_cast<size_t>(at) < maps->maps.size()
                         ? maps->maps[static_cast<size_t>(at)].get()
                         : nullptr;
  if (!level) return;
  // The template's address tells one level from another, so a replay keeps the search done so far
  // and a different template starts a new one.
  if (!_book.book || &_book.book->level() != &level->object())
    _book.book = std::make_unique<solver::HintBook>(level->object());
}

// The count belongs to the level number: a replay keeps it, the next level starts again.
void HintView::Count() {
  UIManager* ui = UIManager::Instance(world()).get();
  const int32_t number = ui ? ui->GetLevel() : 0;
  // Two requests on level 3 record 1 and 2; the first on level 4 resets _used to 0 and records 1.
  if (number != _levelNumber) _used = 0;
  _levelNumber = number;
  ++_used;
  world().services().log().Record(
      kHintEvent, {{"Current Level", std::to_string(number)}, {"Hints Used", std::to_string(_used)}});
}

void HintView::ShowMove(Map& level) {
  const solver::LevelView view(level.object());
  const solver::Move& m = _last.move;
  // Unique among the scene's objects too, as the driver resolves names.
  std::vector<std::string> reserved;
  for (Object* root : world().roots())
    if (root != &level.object()) Walk(*root, [&](Object& o) { reserved.push_back(o.Path()); });
  _named = view.Named(m, reserved);
  // held and partner index the props() of this view, which is built from the live level, so the
  // hand follows objects in play; partner is read only for OntoPartner.
  _from = view.props()[static_cast<size_t>(m.held)];
  if (m.type == solver::Move::Type::OntoPartner) {
    _to = view.props()[static_cast<size_t>(m.partner)];
  } else if (m.type == solver::Move::Type::OntoScale) {
    GameManager* gm = GameManager::Instance(world()).get();
    _to = gm && gm->electronicScale ? ObjRef(gm->electronicScale->object()) : ObjRef();
  } else {
    _to = _from;
  }
  _time = 0.f;
  _showing = true;
  if (GhostHand* g = ghost.get()) g->Show(_from, _to);
}

// The card grows in, and shrinks away when it goes.
void HintView::ShowCard(const char* lineKey, bool replay) {
  Object* c = card.get();
  if (!c) return;
  Localize(text_Hint.get(), lineKey);
  if (btn_Replay) btn_Replay->object().SetActive(replay);
  // Ask has just called Hide, whose shrink may still be running; left alive, it would work against
  // the growth and switch the card off at its end.
  world().tweens().Kill(*c);
  c->transform().SetLocalScale(Vec3(0.6f));
  c->SetActive(true);
  world().tweens().Scale(c->transform(), 1.f, kCardIn).SetEase(Ease::OutBack);
  _cardUp = true;
  _time = 0.f;
}

void HintView::Hide() {
  if (_showing)
    if (GhostHand* g = ghost.get()) g->Hide();
  _showing = false;
  _named = {};
  Object* c = card.get();
  if (!c || !_cardUp) return;
  // Cleared before the shrink starts, so another Hide during those 0.15 s returns above instead of
  // starting it over.
  _cardUp = false;
  world().tweens().Kill(*c);
  const ObjRef ref(*c);
  world().tweens().Scale(c->transform(), 0.6f, kCardOut).SetEase(Ease::InQuad).OnComplete([ref] {
    if (Object* o = ref.get()) o->SetActive(false);
  });
}

// The hand and the card go when the player acts, the level changes or
// leaves play; the hand after its passes, the card after a few seconds.
void HintView::OnFrame() {
  if (_askNextFrame && world().frameCount() > _askNextFrame) {
    _askNextFrame = 0;
    UIManager* ui = UIManager::Instance(world()).get();
    if (ui && ui->mainPanel) ui->mainPanel->Hint();
  }
  Study();
  if (_book.book && !_book.book->done())
    _book.book->Advance(kBookStatesPerFrame);
  if (!_showing && !_cardUp) return;
  MapManager* maps = MapManager::Instance(world()).get();
  const bool sameLevel = maps && maps->currentMap.get() == _level.get();
  _time += world().clock().deltaTime;
  const GhostHand* g = ghost.get();
  const float passes = g ? g->loopSeconds() * kPasses : 0.f;
  // With loops of 4 s the hand goes after 3 * 4 = 12 s, the card after 4 s; without a ghost,
  // passes is 0 and the move ends at once.
  const bool over = _showing ? _time >= passes : _time >= kCardSeconds;
  const bool pressed = _showing && world().input().pointerPressed() && world().frameCount() != _askedFrame;
  // Another's use of the hand (a lesson) ends this one.
  const bool taken = _showing && (!g || !g->showing() || !(g->from() == _from) || !(g->to() == _to));
  if (!sameLevel || over || pressed || taken || (_showing && !GameState::Of(world()).IsStateStart())) Hide();
}

}  // namespace tare
