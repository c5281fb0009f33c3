#include "game/ui/Tutor.h"

#include <algorithm>

#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/solver/Explorer.h"
#include "game/solver/Sandbox.h"

namespace tare {

namespace {

ElectronicScale* TutorScale(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  return gm ? gm->electronicScale.get() : nullptr;
}

// Play is open: a drag would pick the prop. Under the tap-to-start overlay
// after a replay or a next level the first touch only releases play, so the
// hand waits for it rather than show a drag that would do nothing.
bool TutorPlayOpen(World& world) {
  return GameState::Of(world).IsStateStart();
}

const Prop* TutorHeld(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  PlayerOperation* player = gm ? gm->player.get() : nullptr;
  return player ? player->prop.get() : nullptr;
}

// The mechanic of each recorded move of `level`, as the solution brings the
// level there: played in a search world of its own, with the game's rules.
std::vector<Mechanic> RecordedMechanics(const Map& level) {
  const std::vector<solver::NamedMove> moves = solver::RecordedMoves(level.solution);
  if (moves.empty()) return {};
  solver::Sandbox sandbox;
  solver::Explorer explorer(sandbox);
  return explorer.Replay(level.object(), moves).mechanics;
}

}  // namespace

void Tutor::Declare(Fields& f) {
  Singleton<Tutor>::Declare(f);
  f("hand", hand);
  f("caption", caption);
  f("firstDelay", firstDelay);
  f("idleSeconds", idleSeconds);
}

std::string Tutor::CaptionKey(Mechanic mechanic) {
  std::string key = std::string("caption_") + MechanicName(mechanic);
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

bool Tutor::Taught(Mechanic mechanic) const {
  return world().progress().GetInt(std::string(kTaughtPrefix) + MechanicName(mechanic)) != 0;
}

void Tutor::Performed(Mechanic mechanic) {
  if (!Taught(mechanic)) world().progress().SetInt(std::string(kTaughtPrefix) + MechanicName(mechanic), 1);
  Progress();
}

// Progress puts the hand and the caption away and restarts the wait for the
// hand's return.
void Tutor::Progress() {
  if (GhostHand* h = hand.get()) h->Hide();
  HideCaption();
  _wait = idleSeconds;
}

void Tutor::NewLevel() {
  MapManager* maps = MapManager::Instance(world()).get();
  _level = maps ? maps->currentMap : Ref<Map>();
  _recorded = _level ? RecordedMechanics(*_level) : std::vector<Mechanic>{};
  _shownHere.reset();
  ElectronicScale* scale = TutorScale(world());
  _onScale = scale ? scale->props.size() : 0;
  _wait = firstDelay;
  if (GhostHand* h = hand.get()) h->Hide();
  HideCaption();
}

void Tutor::OnFrame() {
  MapManager* maps = MapManager::Instance(world()).get();
  if (!maps || !(maps->currentMap == _level) || !_level) NewLevel();
  GhostHand* h = hand.get();
  if (!h || !_level) return;
  const ElectronicScale* scale = TutorScale(world());
  const size_t onScale = scale ? scale->props.size() : 0;
  if (onScale > _onScale) Performed(Mechanic::Scale);
  if (onScale < _onScale) Progress();
  _onScale = onScale;

  // The hint borrows the hand for a move of its own: the caption is not its.
  if (h->showing() && (h->from() != _lessonFrom || h->to() != _lessonTo)) HideCaption();
  // A touch on a prop puts the hand away (the caption stays until the move);
  // the hand may come back after a while.
  if (TutorHeld(world())) {
    if (h->showing()) h->Hide();
    _wait = idleSeconds;
    return;
  }
  if (!TutorPlayOpen(world())) {
    h->Hide();
    return;
  }
  if (h->showing()) return;
  const Lesson lesson = FindLesson();
  if (lesson.from && lesson.to && !_shownHere[static_cast<size_t>(lesson.mechanic)])
    _wait = std::min(_wait, firstDelay);
  _wait -= world().clock().deltaTime;
  if (_wait > 0.f) return;
  _wait = idleSeconds;
  if (lesson.from && lesson.to) ShowLesson(lesson);
}

void Tutor::ShowLesson(const Lesson& lesson) {
  _shownHere.set(static_cast<size_t>(lesson.mechanic));
  _lessonFrom = lesson.from;
  _lessonTo = lesson.to;
  if (GhostHand* h = hand.get()) h->Show(lesson.from, lesson.to);
  if (CaptionCard* c = caption.get()) c->Show(CaptionKey(lesson.mechanic), lesson.from.get(), lesson.to.get());
}

void Tutor::HideCaption() {
  if (CaptionCard* c = caption.get())
    if (c->showing()) c->Hide();
}

Tutor::Lesson Tutor::FindLesson() const {
  const Map* level = _level.get();
  if (!level || !level->solution.is_array()) return {};
  auto resolve = [&](const nlohmann::json& name) -> Object* {
    if (!name.is_string()) return nullptr;
    if (name == solver::kScaleKind) {
      ElectronicScale* scale = TutorScale(world());
      return scale ? &scale->object() : nullptr;
    }
    Object* o = world().Find(name.get<std::string>());
    return o && o->activeInHierarchy() ? o : nullptr;
  };
  size_t i = 0;
  for (const nlohmann::json& move : level->solution) {
    if (!move.is_array() || move.size() < 2) continue;
    if (i >= _recorded.size()) return {};  // past what the replay could play
    const Mechanic recorded = _recorded[i++];
    if (Taught(recorded)) continue;
    Object* from = resolve(move[0]);
    Object* to = resolve(move[1]);
    if (!from || !to) return {};
    if (recorded != Mechanic::Scale) {
      const Prop* prop = from->Get<Prop>();
      if (!prop || MechanicOf(*prop, *to) != recorded) return {};  // not a move that plays it now
    }
    return {ObjRef(from), ObjRef(to), recorded};
  }
  return {};
}

}  // namespace tare
