#include "game/effects/BigScenery.h"

#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/ui/MainPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

constexpr size_t kMenuView = 0;
constexpr size_t kPlayView = 1;
const Color kCoverClear{1.f, 1.f, 1.f, 0.f};

const Vec3* Entry(const std::vector<Vec3>& list, size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}

// Pops every panel and shows the UI manager's panel held in `field`.
template <class T>
void ChangeTo(World& world, Ref<T> UIManager::*field) {
  UIManager* ui = UIManager::Instance(world).get();
  if (!ui) return;
  if (T* target = (ui->*field).get()) ui->ChangeUIPanel(target->object());
}

// Runs a step of this component from a tween callback, unless it was destroyed.
template <class Fn>
std::function<void()> Later(BigScenery* self, Fn step) {
  Ref<BigScenery> ref(self);
  return [ref, step] {
    if (BigScenery* s = ref.get()) step(*s);
  };
}

}  // namespace

void BigScenery::Declare(Fields& f) {
  Component::Declare(f);
  f("cameraPos", cameraPos);
  f("cameraRotate", cameraRotate);
  f("directionalLight", directionalLight);
  f("lightRotate", lightRotate);
  f("startPanelObj", startPanelObj);
  f("mainPanelObj", mainPanelObj);
  f("bigSceneryPanel", bigSceneryPanel);
}

Transform* BigScenery::CameraTransform() const {
  GameManager* game = GameManager::Instance(world()).get();
  if (!game || !game->mCamera) return nullptr;
  return &game->mCamera->object().transform();
}

// Puts the camera at the view's pose at once.
void BigScenery::SetView(size_t index) {
  Transform* camera = CameraTransform();
  if (!camera) return;
  if (const Vec3* pos = Entry(cameraPos, index)) camera->SetPosition(*pos);
  if (const Vec3* rot = Entry(cameraRotate, index)) camera->SetEulerAngles(*rot);
}

void BigScenery::SetLight(size_t index) {
  const Vec3* rot = Entry(lightRotate, index);
  if (directionalLight && rot) directionalLight->transform().SetEulerAngles(*rot);
}

void BigScenery::ShowLevel(bool show) {
  MapManager* maps = MapManager::Instance(world()).get();
  if (maps && maps->currentMap) maps->currentMap->object().SetActive(show);
}

void BigScenery::ShowGroups(bool menu) {
  for (const ObjRef& o : startPanelObj)
    if (o) o->SetActive(menu);
  for (const ObjRef& o : mainPanelObj)
    if (o) o->SetActive(!menu);
}

// The menu view without a transition, 2.5 s after the loading panel shows.
Routine BigScenery::SetBaseData() {
  co_await Wait(2.5);
  SetView(kMenuView);
  SetLight(kMenuView);
  ShowLevel(false);
  ShowGroups(true);
}

// Menu to play, 1.0 s: cover while gliding towards the menu approach point
// (0.5 s), jump behind the cover and hold it (0.25 s), uncover while gliding
// into the play view (0.25 s), then the main panel and `action`.
void BigScenery::Hide(std::function<void()> action) {
  Tweens& tweens = world().tweens();
  if (Transform* camera = CameraTransform()) {
    tweens.Move(*camera, kMenuApproach, t).SetEase(Ease::Linear);
    if (const Vec3* rot = Entry(cameraRotate, kMenuView))
      tweens.RotateEuler(*camera, *rot, t).SetEase(Ease::Linear);
  }
  Image* cover = bigSceneryPanel.get();
  if (!cover) return;
  cover->color = kCoverClear;
  ChangeTo(world(), &UIManager::bigSceneryPanel);
  tweens.Alpha(*cover, 1.f, t)
      .SetEase(Ease::Linear)
      .OnComplete(Later(this, [action](BigScenery& s) { s.HideCovered(action); }));
}

void BigScenery::HideCovered(std::function<void()> action) {
  Tweens& tweens = world().tweens();
  if (Transform* camera = CameraTransform()) {
    tweens.Move(*camera, kPlayApproach, 0.f);
    if (const Vec3* rot = Entry(cameraRotate, kPlayView)) tweens.RotateEuler(*camera, *rot, 0.f);
  }
  Image* cover = bigSceneryPanel.get();
  if (!cover) return;
  // The cover is already opaque: this only holds it.
  tweens.Alpha(*cover, 1.f, t * 0.5f)
      .SetEase(Ease::Linear)
      .OnComplete(Later(this, [action](BigScenery& s) { s.HideUncover(action); }));
}

void BigScenery::HideUncover(std::function<void()> action) {
  Tweens& tweens = world().tweens();
  if (Transform* camera = CameraTransform()) {
    if (const Vec3* pos = Entry(cameraPos, kPlayView))
      tweens.Move(*camera, *pos, t * 0.5f).SetEase(Ease::Linear);
  }
  SetLight(kPlayView);
  ShowLevel(true);
  ShowGroups(false);
  Image* cover = bigSceneryPanel.get();
  if (!cover) return;
  tweens.Alpha(*cover, 0.f, t * 0.5f)
      .SetEase(Ease::Linear)
      .OnComplete(Later(this, [action](BigScenery& s) { s.HideDone(action); }));
}

void BigScenery::HideDone(const std::function<void()>& action) {
  if (bigSceneryPanel) bigSceneryPanel->object().SetActive(false);
  ChangeTo(world(), &UIManager::mainPanel);
  if (action) action();
}

// Play to menu, about 1.0 s: cover with the camera still (0.5 s), jump, then
// from the next tween update uncover while gliding into the menu view
// (0.5 s), then the start panel.
void BigScenery::Show(Object* endPanel) {
  _showEnd = endPanel ? ObjRef(*endPanel) : ObjRef();
  Image* cover = bigSceneryPanel.get();
  if (!cover) return;
  cover->color = kCoverClear;
  ChangeTo(world(), &UIManager::bigSceneryPanel);
  world().tweens().Alpha(*cover, 1.f, t).SetEase(Ease::Linear).OnComplete(Later(this, [](BigScenery& s) {
    s.ShowCovered();
  }));
}

// The uncovering waits for the rotation jump to report completion.
void BigScenery::ShowCovered() {
  Transform* camera = CameraTransform();
  const Vec3* rot = Entry(cameraRotate, kMenuView);
  if (!camera || !rot) {
    ShowUncover();
    return;
  }
  Tweens& tweens = world().tweens();
  tweens.Move(*camera, kMenuApproach, 0.f);
  tweens.RotateEuler(*camera, *rot, 0.f).OnComplete(Later(this, [](BigScenery& s) { s.ShowUncover(); }));
}

void BigScenery::ShowUncover() {
  Tweens& tweens = world().tweens();
  if (Transform* camera = CameraTransform()) {
    if (const Vec3* pos = Entry(cameraPos, kMenuView)) tweens.Move(*camera, *pos, t);
  }
  SetLight(kMenuView);
  ShowLevel(false);
  ShowGroups(true);
  Image* cover = bigSceneryPanel.get();
  if (!cover) return;
  tweens.Alpha(*cover, 0.f, t)
      .SetEase(Ease::Linear)
      .OnComplete(Later(this, [](BigScenery& s) { s.ShowDone(); }));
}

void BigScenery::ShowDone() {
  if (bigSceneryPanel) bigSceneryPanel->object().SetActive(false);
  Object* end = _showEnd.get();
  _showEnd = ObjRef();
  UIManager* ui = UIManager::Instance(world()).get();
  if (end && ui)
    ui->ChangeUIPanel(*end);
  else
    ChangeTo(world(), &UIManager::startPanel);
}

}  // namespace tare
