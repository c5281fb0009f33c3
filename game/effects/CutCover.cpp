#include "game/effects/CutCover.h"

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/effects/PresentLocal.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

// A tap that sets the level up anew waits its turn.
bool CutAsked(World& world) {
  const UIManager* ui = UIManager::Instance(world).get();
  if (!ui) return false;
  const OverPanel* over = ui->overPanel.get();
  const MainPanel* main = ui->mainPanel.get();
  return (over && over->pending()) || (main && main->pending());
}

// The scenery's cover while it is shown (on the way to or from the menu).
const Image* SceneryCover(World& world) {
  const UIManager* ui = UIManager::Instance(world).get();
  const BigSceneryPanel* panel = ui ? ui->bigSceneryPanel.get() : nullptr;
  if (!panel || !panel->object().activeInHierarchy()) return nullptr;
  return panel->object().Get<Image>();
}

float Step(float dt, float seconds) {
  return seconds > 0.f ? dt / seconds : 1.f;
}

}  // namespace

void CutCover::Declare(Fields& f) {
  Component::Declare(f);
  f("cover", cover);
  f("inSeconds", inSeconds);
  f("outSeconds", outSeconds);
  f("strength", strength);
}

void CutCover::OnLateFrame() {
  Object* shown = cover.get();
  if (!shown) return;
  _level = Next(world().clock().deltaTime);
  const float alpha = strength * present::Smooth(_level);
  Presentation* p = shown->Get<Presentation>();
  if (!p && alpha <= 0.f) return;  // added only once it shows
  if (!p) p = &present::Of(*shown);
  p->alpha = alpha;
  p->linger = alpha > 0.f;
}

float CutCover::Next(float dt) const {
  if (CutAsked(world())) return present::Approach(_level, 1.f, Step(dt, inSeconds));
  // Drawn over this one: once it is up, this one goes unseen.
  if (const Image* theirs = SceneryCover(world())) return theirs->color.a >= 1.f ? 0.f : _level;
  return present::Approach(_level, 0.f, Step(dt, outSeconds));
}

void CutCover::OnDisable() {
  _level = 0.f;
  if (Object* o = cover.get())
    if (Presentation* p = o->Get<Presentation>()) {
      p->alpha = 1.f;
      p->linger = false;
    }
}

}  // namespace tare
