#include "game/solver/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/play/PlayerOperation.h"

namespace tare::solver {

namespace {

void Collect(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (Object* c : o.children()) Collect(*c, out);
}

// Meshes and particle styles are drawn, never read by the game's rules.
void Strip(Object& root) {
  std::vector<Object*> objects;
  Collect(root, objects);
  for (Object* o : objects)
    for (auto& c : o->components()) {
      if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) m->mesh = nullptr;
      if (auto* s = dynamic_cast<SkinnedMesh*>(c.get())) s->mesh = nullptr;
      if (auto* p = dynamic_cast<ParticleEffect*>(c.get())) p->style = nullptr;
    }
}

}  // namespace

// The managers are registered when their object comes into the scene and do
// nothing else: disabled, the game manager never opens a panel or sets a
// level up, and the drag controller never reads the pointer.
Sandbox::Sandbox(double fixedStep) : fixedStep_(fixedStep) {
  Object& rig = world_.CreateObject("(search)");
  rig.SetActive(false);
  player_ = &rig.Add<PlayerOperation>();
  MapManager& maps = rig.Add<MapManager>();
  GameManager& game = rig.Add<GameManager>();
  game.player = player_;
  for (Component* c :
       {static_cast<Component*>(player_), static_cast<Component*>(&maps), static_cast<Component*>(&game)})
    c->SetEnabled(false);
  rig.SetActive(true);
}

void Sandbox::SetLevel(Map* level) {
  if (MapManager* maps = MapManager::Instance(world_).get()) maps->currentMap = level;
}

Sandbox::~Sandbox() {
  const std::vector<Object*> roots = world_.roots();
  for (Object* r : roots) world_.Destroy(*r);
  world_.Frame(kMinStep);
}

Object& Sandbox::Start(const Object& level) {
  Object& copy = world_.Instantiate(level);
  if (&level.world() != &world_) Strip(copy);
  copy.SetActive(true);
  world_.Frame(kMinStep);
  return copy;
}

void Sandbox::Drop(Object& copy) {
  copy.SetActive(false);
  world_.Discard(copy);
}

void Sandbox::Advance(double cap) {
  // A fixed step ignores cap.
  if (fixedStep_ > 0.0) {
    world_.Frame(fixedStep_);
    return;
  }
  const double next = std::min(world_.scheduler().NextDue(), world_.tweens().NextCompletion());
  // With a cap of 0.5, an event due in 0.3 s gives a 0.3 s frame, one due in 0.002 s gives 0.01,
  // and none at all (infinity) gives the full 0.5. The max keeps clamp's bounds in order when cap
  // is below kMinStep.
  world_.Frame(std::clamp(std::isfinite(next) ? next : cap, kMinStep, std::max(kMinStep, cap)));
}

bool Sandbox::Waiting() {
  return std::isfinite(world_.scheduler().NextDue());
}

bool Sandbox::Animating() {
  return std::isfinite(world_.tweens().NextCompletion());
}

}  // namespace tare::solver
