#include "game/ui/HintView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/solver/LevelView.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

constexpr const char* kHintEvent = "hint used";
constexpr const char* kDeadEndLine = "NO WIN FROM HERE";
constexpr const char* kOutOfReachLine = "NO HINT IN REACH";
// One pass of the hand: a rest on the prop, the glide, a rest at the end.
constexpr float kRest = 0.25f;
constexpr float kGlide = 0.9f;
constexpr float kPass = kRest + kGlide + kRest;
constexpr int kPasses = 3;
constexpr float kFade = 0.15f;
constexpr float kHandAlpha = 0.92f;
constexpr float kCardSeconds = 4.f;
constexpr float kCardIn = 0.25f;
constexpr float kCardOut = 0.15f;

float Smooth(float t) {
  return t * t * (3.f - 2.f * t);
}

Canvas* CanvasAbove(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (Canvas* c = p->Get<Canvas>()) return c;
  return nullptr;
}

}  // namespace

void HintView::Declare(Fields& f) {
  Component::Declare(f);
  f("hand", hand);
  f("card", card);
  f("text_Hint", text_Hint);
  f("btn_Replay", btn_Replay);
}

void HintView::Init() {
  if (_bound || !btn_Replay) return;
  _bound = true;
  Ref<HintView> self(this);
  btn_Replay->AddListener([self] {
    HintView* v = self.get();
    UIManager* ui = UIManager::Instance.get();
    if (!v || !ui || !ui->mainPanel) return;
    v->Hide();
    ui->mainPanel->Replay();
  });
}

void HintView::Ask() {
  MapManager* maps = MapManager::Instance.get();
  Map* level = maps ? maps->currentMap.get() : nullptr;
  if (!level || !GameState::IsStateStart()) return;
  Hide();
  _askedFrame = world().frameCount();
  Count();
  _last = solver::FindHint(level->object());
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

// The count belongs to the level number: a replay keeps it, the next level starts again.
void HintView::Count() {
  UIManager* ui = UIManager::Instance.get();
  const int32_t number = ui ? ui->GetLevel() : 0;
  if (number != _levelNumber) _used = 0;
  _levelNumber = number;
  ++_used;
  world().services().sdk().Event(
      kHintEvent, {{"Current Level", std::to_string(number)}, {"Hints Used", std::to_string(_used)}});
}

void HintView::ShowMove(Map& level) {
  const solver::LevelView view(level.object());
  const solver::Move& m = _last.move;
  _from = view.props()[static_cast<size_t>(m.held)];
  _lift = m.type == solver::Move::Type::OffScale;
  if (m.type == solver::Move::Type::OntoPartner) {
    _to = view.props()[static_cast<size_t>(m.partner)];
  } else if (m.type == solver::Move::Type::OntoScale) {
    GameManager* gm = GameManager::Instance.get();
    _to = gm && gm->electronicScale ? ObjRef(gm->electronicScale->object()) : ObjRef();
  } else {
    _to = _from;
  }
  _time = 0.f;
  _gliding = true;
  if (hand) hand->object().SetActive(true);
}

// The card grows in, and shrinks away when it goes.
void HintView::ShowCard(const char* line, bool replay) {
  Object* c = card.get();
  if (!c) return;
  if (text_Hint) text_Hint->text = line;
  if (btn_Replay) btn_Replay->object().SetActive(replay);
  world().tweens().Kill(*c);
  c->transform().SetLocalScale(Vec3(0.6f));
  c->SetActive(true);
  world().tweens().Scale(c->transform(), 1.f, kCardIn).SetEase(Ease::OutBack);
  _cardUp = true;
  _time = 0.f;
}

void HintView::Hide() {
  _gliding = false;
  if (hand) hand->object().SetActive(false);
  Object* c = card.get();
  if (!c || !_cardUp) return;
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
  const bool shown = _gliding || _cardUp;
  if (!shown) return;
  MapManager* maps = MapManager::Instance.get();
  const bool sameLevel = maps && maps->currentMap.get() == _level.get();
  _time += world().clock().deltaTime;
  const bool over = _gliding ? _time >= kPass * kPasses : _time >= kCardSeconds;
  const bool pressed = world().input().pointerPressed() && _gliding && world().frameCount() != _askedFrame;
  if (!sameLevel || over || pressed || (_gliding && !GameState::IsStateStart())) {
    Hide();
    return;
  }
  if (!_gliding) return;
  Vec2 a, b;
  if (!ScreenPoints(&a, &b)) return;
  const float inPass = std::fmod(_time, kPass);
  const float t = std::clamp((inPass - kRest) / kGlide, 0.f, 1.f);
  PlaceHand(a + (b - a) * Smooth(t));
  // Each pass fades in on the prop and out where it ends.
  const float fade = std::clamp(std::min(inPass, kPass - inPass) / kFade, 0.f, 1.f);
  if (Image* image = hand->object().Get<Image>()) image->SetAlpha(kHandAlpha * fade);
}

bool HintView::ScreenPoints(Vec2* a, Vec2* b) const {
  Object* from = _from.get();
  Object* to = _to.get();
  if (!from || !to || !ObjectScreenPoint(world(), *from, a)) return false;
  if (!_lift) return ObjectScreenPoint(world(), *to, b);
  // Lifted off the scale and let go, a prop goes back to its rest place.
  const Prop* p = from->Get<Prop>();
  Camera* cam = MainCamera(world());
  if (!p || !cam) return false;
  const Vec3 s = cam->WorldToScreenPoint(p->initPos());
  *b = Vec2(s.x, s.y);
  return s.z > 0.f;
}

void HintView::PlaceHand(Vec2 screen) {
  RectTransform* rt = hand.get();
  Canvas* canvas = rt ? CanvasAbove(rt->object()) : nullptr;
  if (!rt || !canvas) return;
  const float scale = canvas->scaleFactor();
  if (scale <= 0.f) return;
  rt->anchoredPosition =
      Vec2(screen.x / scale, (static_cast<float>(world().screen().height) - screen.y) / scale);
}

}  // namespace tare
