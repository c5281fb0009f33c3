#include "game/ui/Tutor.h"

#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"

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

}  // namespace

void Tutor::Declare(Fields& f) {
  Singleton<Tutor>::Declare(f);
  f("hand", hand);
  f("firstDelay", firstDelay);
  f("idleSeconds", idleSeconds);
}

bool Tutor::Taught(const std::string& kind) const {
  return world().progress().GetInt(kTaughtPrefix + kind) != 0;
}

void Tutor::Performed(const std::string& kind) {
  if (!Taught(kind)) world().progress().SetInt(kTaughtPrefix + kind, 1);
  Progress();
}

// Progress puts the hand away and restarts the wait for its return.
void Tutor::Progress() {
  if (GhostHand* h = hand.get()) h->Hide();
  _wait = idleSeconds;
}

void Tutor::NewLevel() {
  MapManager* maps = MapManager::Instance(world()).get();
  _level = maps ? maps->currentMap : Ref<Map>();
  ElectronicScale* scale = TutorScale(world());
  _onScale = scale ? scale->props.size() : 0;
  _wait = firstDelay;
  if (GhostHand* h = hand.get()) h->Hide();
}

void Tutor::OnFrame() {
  MapManager* maps = MapManager::Instance(world()).get();
  if (!maps || !(maps->currentMap == _level) || !_level) NewLevel();
  GhostHand* h = hand.get();
  if (!h || !_level) return;
  const ElectronicScale* scale = TutorScale(world());
  const size_t onScale = scale ? scale->props.size() : 0;
  if (onScale > _onScale) Performed(kScaleKind);
  _onScale = onScale;

  // A touch on a prop puts the hand away; it may come back after a while.
  if (TutorHeld(world())) {
    if (h->showing()) Progress();
    return;
  }
  if (!TutorPlayOpen(world())) {
    h->Hide();
    return;
  }
  if (h->showing()) return;
  _wait -= world().clock().deltaTime;
  if (_wait > 0.f) return;
  _wait = idleSeconds;
  const Lesson lesson = FindLesson();
  if (lesson.from && lesson.to) h->Show(lesson.from, lesson.to);
}

Tutor::Lesson Tutor::FindLesson() const {
  const Map* level = _level.get();
  if (!level || !level->solution.is_array()) return {};
  auto resolve = [&](const nlohmann::json& name) -> Object* {
    if (!name.is_string()) return nullptr;
    if (name == kScaleKind) {
      ElectronicScale* scale = TutorScale(world());
      return scale ? &scale->object() : nullptr;
    }
    Object* o = world().Find(name.get<std::string>());
    return o && o->activeInHierarchy() ? o : nullptr;
  };
  for (const nlohmann::json& move : level->solution) {
    if (!move.is_array() || move.size() < 2) continue;
    Object* from = resolve(move[0]);
    Object* to = resolve(move[1]);
    std::string kind = kScaleKind;
    if (move[1] != kScaleKind) {
      const Prop* prop = from ? from->Get<Prop>() : nullptr;
      const Interaction* entry = prop && to ? prop->InteractionWith(to->name) : nullptr;
      if (!entry) return {};  // not a move that can be shown now
      kind = InteractionKindName(entry->kind);
    }
    if (Taught(kind)) continue;
    if (!from || !to) return {};
    return {ObjRef(from), ObjRef(to), kind};
  }
  return {};
}

}  // namespace tare
