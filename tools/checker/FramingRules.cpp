// The framing, label and pick-area rules (tools/checker/Framing.h).
//
// Each rule measures on screen at every aspect class and gathers its misses
// by thing and situation, so that one prop cut off at three aspect classes is
// one line naming the three, the worst overshoot and the move that fixes it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/DragPath.h"
#include "tools/checker/Framing.h"
#include "tools/checker/ViewGeometry.h"

namespace tare::framing {

namespace {

using checker::kPickLayer;
using checker::Walk;
constexpr float kPickCss = 44.f;
// Simulated interactions step this much game time per frame and give up
// after this long.
constexpr double kStep = 0.01;
constexpr double kMoveCap = 20.0;
// Overlaps of labels smaller than this (pixels) are antialiasing, not cover.
constexpr float kSlack = 2.f;

std::string Num(float v, const char* format = "%.2f") {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, static_cast<double>(v));
  return buf;
}
std::string Px(float v) {
  return Num(v, "%.0f");
}

bool ShownBelow(const Object& o, const Object& root) {
  for (const Object* p = &o; p && p != &root; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

std::vector<Object*> Props(Object& root) {
  std::vector<Object*> out;
  Walk(root, [&](Object& o) {
    if (o.Get<Prop>() && ShownBelow(o, root)) out.push_back(&o);
  });
  return out;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// ---------------------------------------------------------------- gathering misses

// One thing out of place in one situation: the aspects where it is, and the
// worst case with the advice that goes with it.
struct Miss {
  std::string pointer;
  std::string lead;  // "'Axe' at rest", "the label of 'Coin' during 'Knife' -> 'Coco'"
  std::vector<std::string> aspects;
  float worst = -1e30f;
  std::string detail;  // for the worst case
};

class Misses {
 public:
  void Add(const std::string& key, const std::string& pointer, const std::string& lead,
           const std::string& aspect, float amount, const std::string& detail) {
    Miss& m = misses_[key];
    if (m.lead.empty()) {
      order_.push_back(key);
      m.pointer = pointer;
      m.lead = lead;
    }
    if (std::find(m.aspects.begin(), m.aspects.end(), aspect) == m.aspects.end()) m.aspects.push_back(aspect);
    if (amount > m.worst) m.worst = amount, m.detail = detail;
  }
  void Report(const Site& site) const {
    for (const std::string& key : order_) {
      const Miss& m = misses_.at(key);
      site.report(m.pointer, m.lead + " at " + Join(m.aspects) + ": " + m.detail);
    }
  }
  // The misses of a design rule, each as that rule broken; the rule held when there are none.
  void Report(const Site& site, const char* rule) const {
    if (!site.broken || !site.held) return;
    for (const std::string& key : order_) {
      const Miss& m = misses_.at(key);
      site.broken(rule, m.pointer, m.lead + " at " + Join(m.aspects) + ": " + m.detail);
    }
    if (order_.empty()) site.held(rule);
  }

 private:
  std::map<std::string, Miss> misses_;
  std::vector<std::string> order_;
};

// Which way a box leaves the view, by how many pixels, and the world move
// that brings it back (x across, z into the table: further away is higher on
// screen).
struct Outside {
  const char* side = nullptr;
  float by = 0.f;
  std::string move;
};

Outside OutsideOf(const View& view, const Box& b, Vec3 at) {
  const float m = view.margin(), w = float(view.aspect().width), h = float(view.aspect().height);
  const Vec2 ppu = view.PixelsPerUnit(at);
  Outside worst;
  auto consider = [&](const char* side, float by, const std::string& move) {
    if (by > worst.by) worst = {side, by, move};
  };
  consider("left", m - b.x0, "move it " + Num((m - b.x0) / ppu.x) + " towards +x");
  consider("right", b.x1 - (w - m), "move it " + Num((b.x1 - (w - m)) / ppu.x) + " towards -x");
  consider("top", m - b.y0, "move it " + Num((m - b.y0) / ppu.y) + " towards -z (the camera)");
  consider("bottom", b.y1 - (h - m), "move it " + Num((b.y1 - (h - m)) / ppu.y) + " towards +z (away)");
  return worst;
}

// ---------------------------------------------------------------- the level's things on screen

struct Thing {
  Object* prop;
  std::optional<Box> drawn;  // its meshes
  std::optional<Box> label;
  float labelDepth = 0.f;
  float nearDepth = 0.f;  // nearest point of its meshes to the camera
};

std::optional<Box> LabelBox(const View& view, Object& prop, float* depth) {
  Object* label = LabelOf(prop);
  if (!label) return std::nullopt;
  // The badge is tilted towards the camera in its late step; take the pose it draws in.
  if (CanvasWeight* badge = label->Get<CanvasWeight>()) badge->OnLateFrame();
  Vec3 corners[4];
  if (!CanvasCorners(*label, corners)) return std::nullopt;
  if (depth) *depth = view.camera().WorldToScreenPoint(label->transform().position()).z;
  return view.ProjectQuad(corners);
}

Thing Measure(const View& view, Object& prop) {
  Thing t{&prop, std::nullopt, std::nullopt};
  Vec3 lo, hi;
  if (DrawnBounds(prop, &lo, &hi)) {
    t.drawn = view.Project(lo, hi);
    t.nearDepth = view.camera().WorldToScreenPoint((lo + hi) * 0.5f).z - glm::length(hi - lo) * 0.5f;
  }
  t.label = LabelBox(view, prop, &t.labelDepth);
  return t;
}

Vec3 PositionOf(Object& o) {
  return o.transform().position();
}

// ---------------------------------------------------------------- the result views

// A card of a result view (win or fail) as it stands on screen; the views'
// full-screen shades are not cards.
struct Card {
  std::string name;  // "overPanels0/TopCard"
  Object* object;
  Box box;
};

std::vector<Card> Cards(const View& view) {
  std::vector<Card> out;
  UIManager* ui = UIManager::Instance(view.world()).get();
  OverPanel* over = ui ? ui->overPanel.get() : nullptr;
  if (!over) return out;
  const float screen = float(view.aspect().width) * float(view.aspect().height);
  for (const ObjRef& viewRef : over->overPanels) {
    Object* v = viewRef.get();
    if (!v) continue;
    for (Object* card : v->children()) {
      const RectTransform* rt = card->Get<RectTransform>();
      if (!rt || !card->activeSelf() || !card->Get<Image>()) continue;
      const Box box = UiBox(*rt);
      if (box.width() * box.height() < 0.5f * screen) out.push_back({v->name + "/" + card->name, card, box});
    }
  }
  return out;
}

// The scale's display: the world canvas that holds its digits.
std::optional<Box> DisplayBox(const View& view) {
  GameManager* gm = GameManager::Instance(view.world()).get();
  ElectronicScale* scale = gm ? gm->electronicScale.get() : nullptr;
  Text* text = scale ? scale->weightText.get() : nullptr;
  for (Object* o = text ? &text->object() : nullptr; o; o = o->parent()) {
    Vec3 corners[4];
    if (CanvasCorners(*o, corners)) return view.ProjectQuad(corners);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- playing moves on copies

// Plays interactions on a copy of the level as play does, with the held prop
// given to the drag controller and the contact delivered by hand.
class Player {
 public:
  explicit Player(World& world) : world_(world) {
    GameManager* gm = GameManager::Instance(world_).get();
    player_ = gm ? gm->player.get() : nullptr;
    scale_ = gm ? gm->electronicScale.get() : nullptr;
    state_ = GameState::Of(world_).CurrentState;
    if (MapManager* maps = MapManager::Instance(world_).get()) map_ = maps->currentMap;
  }
  ~Player() {
    Restore();
    GameState::Of(world_).CurrentState = state_;
    if (MapManager* maps = MapManager::Instance(world_).get()) maps->currentMap = map_;
  }
  // The scale lays out and judges by the current level: the copy played.
  void PlayLevel(Object& copy) {
    if (MapManager* maps = MapManager::Instance(world_).get()) maps->currentMap = copy.Get<Map>();
  }
  bool usable() const { return player_ && scale_; }

  // Starts the move; false when nothing happens (no partner entry).
  bool Start(Object& held, Object& other) {
    Prop* p = held.Get<Prop>();
    GameState::Of(world_).CurrentState = StateList::Start;
    if (p->isOnScale) p->TakeAway();
    player_->prop = p;
    held_ = p;
    if (&other == &scale_->object()) {
      scale_->OnContact(held);
      player_->prop = nullptr;
      NoteOverlaps();
      return true;
    }
    p->OnContact(other);
    return !p->isCanMove;
  }
  // Advances until the move has ended, calling `sample(t)` after every step.
  bool Finish(Object& root, const std::function<void(double)>& sample) {
    double t = 0;
    while (!Ended(root) && t < kMoveCap) {
      world_.Frame(kStep);
      t += kStep;
      sample(t);
    }
    player_->prop = nullptr;
    return Ended(root);
  }
  void Wait(double seconds, const std::function<void(double)>& sample) {
    for (double t = 0; t < seconds; t += kStep) {
      world_.Frame(kStep);
      sample(t);
    }
  }
  // The scale and the outcome as a level set-up leaves them.
  void Restore() {
    if (!scale_) return;
    scale_->StopAllRoutines();
    if (OverManager* over = OverManager::Instance(world_).get()) {
      over->StopAllRoutines();
      if (Object* broken = over->electronicScale_Broken.get()) broken->SetActive(false);
    }
    scale_->object().SetActive(true);
    scale_->Init();
  }
  ElectronicScale& scale() const { return *scale_; }

 private:
  // In play a drop reaches the scale through the trigger pass, whose pair
  // then lasts while the prop lies on the plate. A drop delivered by hand has
  // no pair yet, and the next frame's pass would begin one and list the prop
  // a second time: a pass with the scale not listening notes it now.
  void NoteOverlaps() {
    scale_->SetEnabled(false);
    world_.physics().Step();
    scale_->SetEnabled(true);
  }
  bool Ended(Object& root) const {
    if (!GameState::Of(world_).IsStateStart() && !GameState::Of(world_).IsStateEnding()) return false;
    Prop* p = held_.get();
    return !p || p->isCanMove || !ShownBelow(p->object(), root);
  }
  World& world_;
  PlayerOperation* player_ = nullptr;
  ElectronicScale* scale_ = nullptr;
  Ref<Prop> held_;
  Ref<Map> map_;
  StateList state_ = StateList::None;
};

// ---------------------------------------------------------------- the rules

class Rules {
 public:
  Rules(World& world, Object& level, const Site& site)
      : world_(world), level_(level), site_(site), view_(world) {}

  void Run() {
    if (!view_.usable()) return;
    // The caller's copy stands where these copies stand: out of the way.
    const bool wasActive = level_.activeSelf();
    level_.SetActive(false);
    Object& rest = Fresh();
    for (Object* o : Props(rest)) restNames_.insert(Path(*o));
    for (const Aspect& a : Aspects()) {
      view_.Set(a);
      RestRules(rest);
      PickRule(rest);
      DragRule(rest);
      SizeRule(rest, "at rest");
    }
    Drop(rest);
    Interactions();
    Solution();
    misses_.Report(site_);
    dragMisses_.Report(site_, checker::design::kDragPath);
    sizeMisses_.Report(site_, checker::design::kPropSize);
    level_.SetActive(wasActive);
  }

 private:
  // A live copy of the level after its first frame (rest poses taken).
  Object& Fresh() {
    Object& copy = world_.Instantiate(level_);
    root_ = &copy;
    authored_.clear();
    Walk(copy, [&](Object& o) {
      if (o.Get<Prop>()) authored_[&o] = {checker::Segments(o, &copy), o.parent()};
    });
    copy.SetActive(true);
    world_.Frame(kStep);
    return copy;
  }
  void Drop(Object& copy) {
    root_ = nullptr;
    authored_.clear();
    world_.Destroy(copy);
    world_.Frame(kStep);
  }
  // Where a prop of the copy is written in the level file, wherever play has
  // moved it since.
  std::string PointerOf(Object& copyObject, Object& copyRoot) {
    const auto it = authored_.find(&copyObject);
    return site_.pointerAt(it != authored_.end() ? it->second.segments
                                                 : checker::Segments(copyObject, &copyRoot));
  }
  // A prop of the current copy by its path as authored, the way recorded
  // moves name it ("Wood_Entirety/WoodHalf#2"); anything else (the scale) by
  // its name.
  std::string Path(Object& o) const {
    if (const auto it = authored_.find(&o); it != authored_.end()) return checker::Join(it->second.segments);
    return o.name;
  }
  // The name in a report: a prop that play has put under another object (a
  // tool on its work piece's socket) says where it is.
  std::string Name(Object& o) const {
    const auto it = authored_.find(&o);
    if (it == authored_.end() || o.parent() == it->second.parent || !o.parent()) return "'" + Path(o) + "'";
    return "'" + Path(o) + "' (on '" + checker::Join(checker::Segments(*o.parent(), root_)) + "')";
  }

  // Inside the view with the margin, as drawn and as labelled.
  void Framed(Object& root, const Thing& t, const std::string& situation, const std::string& keyBase) {
    const std::string& aspect = view_.aspect().name;
    const Vec3 at = PositionOf(*t.prop);
    auto check = [&](const std::optional<Box>& b, const std::string& what) {
      if (!b) return;
      const Outside out = OutsideOf(view_, *b, at);
      if (!out.side) return;
      misses_.Add(keyBase + "|" + what + "|" + out.side, PointerOf(*t.prop, root), what + " " + situation,
                  aspect, out.by,
                  "its " + std::string(out.side) + " edge is " + Px(out.by) + " px past the " +
                      Px(view_.margin()) + "-px margin of a " + std::to_string(view_.aspect().width) +
                      "-px-wide view; " + out.move);
    };
    check(t.drawn, Name(*t.prop));
    check(t.label, "the label of " + Name(*t.prop));
  }

  void RestRules(Object& root) {
    std::vector<Thing> things;
    for (Object* o : Props(root)) things.push_back(Measure(view_, *o));
    for (const Thing& t : things) Framed(root, t, "at rest", "rest|" + Path(*t.prop));
    const std::string& aspect = view_.aspect().name;
    for (size_t i = 0; i < things.size(); ++i) {
      const Thing& a = things[i];
      if (!a.label) continue;
      for (size_t j = i + 1; j < things.size(); ++j) {
        const Thing& b = things[j];
        if (!b.label || !a.label->Overlaps(*b.label, kSlack)) continue;
        misses_.Add("restlabels|" + Path(*a.prop) + "|" + Path(*b.prop), PointerOf(*b.prop, root),
                    "the labels of " + Name(*a.prop) + " and " + Name(*b.prop) + " overlap at rest", aspect,
                    Overlap(*a.label, *b.label), ApartAdvice(*a.label, *b.label, PositionOf(*b.prop)));
      }
      for (const auto& [name, box] : PanelBoxes()) {
        if (!a.label->Overlaps(box, kSlack)) continue;
        misses_.Add("restui|" + Path(*a.prop) + "|" + name, PointerOf(*a.prop, root),
                    "the label of " + Name(*a.prop) + " lies under the main panel's '" + name + "' at rest",
                    aspect, Overlap(*a.label, box), UnderAdvice(*a.label, box, PositionOf(*a.prop)));
      }
    }
  }

  static float Overlap(const Box& a, const Box& b) {
    return std::min(std::min(a.x1, b.x1) - std::max(a.x0, b.x0), std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
  }
  // Apart sideways or in depth, whichever is the shorter move of `b`.
  std::string ApartAdvice(const Box& a, const Box& b, Vec3 at, const std::string& what = "the second") const {
    const Vec2 ppu = view_.PixelsPerUnit(at);
    const float dx = (std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + kSlack) / ppu.x;
    const float dz = (std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + kSlack) / ppu.y;
    const bool right = (b.x0 + b.x1) > (a.x0 + a.x1), below = (b.y0 + b.y1) > (a.y0 + a.y1);
    return "they share " + Px(std::min(a.x1, b.x1) - std::max(a.x0, b.x0)) + " x " +
           Px(std::min(a.y1, b.y1) - std::max(a.y0, b.y0)) + " px; move " + what + " " +
           (dx <= dz ? Num(dx) + (right ? " towards +x" : " towards -x")
                     : Num(dz) + (below ? " towards -z (the camera)" : " towards +z (away)"));
  }
  std::string UnderAdvice(const Box& label, const Box& ui, Vec3 at) const {
    const Vec2 ppu = view_.PixelsPerUnit(at);
    const float down = (ui.y1 - label.y0 + kSlack) / ppu.y;
    return "the label's top is at y = " + Px(label.y0) + ", the element ends at y = " + Px(ui.y1) +
           "; move the prop " + Num(down) + " towards -z (the camera)";
  }

  // The main panel's elements that stay on screen in play (not the
  // tap-to-start overlay, which covers the whole view).
  std::vector<std::pair<std::string, Box>> PanelBoxes() const {
    std::vector<std::pair<std::string, Box>> out;
    UIManager* ui = UIManager::Instance(view_.world()).get();
    MainPanel* panel = ui ? ui->mainPanel.get() : nullptr;
    if (!panel) return out;
    const float screen = float(view_.aspect().width) * float(view_.aspect().height);
    for (Object* c : panel->object().children()) {
      if (!c->activeSelf()) continue;
      const RectTransform* rt = c->Get<RectTransform>();
      if (!rt || !(c->Get<Image>() || c->Get<Text>() || c->Get<Button>())) continue;
      const Box b = UiBox(*rt);
      if (b.width() * b.height() < 0.5f * screen) out.push_back({c->name, b});
    }
    return out;
  }

  void PickRule(Object& root) {
    const Aspect& a = view_.aspect();
    const float half = kPickCss * float(a.width) / float(a.cssWidth) / 2.f;
    for (Object* o : Props(root)) {
      if (o->layer != kPickLayer) continue;
      const BoxCollider* box = o->Get<BoxCollider>();
      if (!box || !box->participates()) continue;
      const Vec3 c = view_.camera().WorldToScreenPoint(box->worldCenter());
      int missed = 0;
      for (int k = 0; k < 4; ++k) {
        const Vec2 p(c.x + ((k & 1) ? half : -half), c.y + ((k & 2) ? half : -half));
        const auto hit = world_.physics().Raycast(view_.camera().ScreenPointToRay(p), rules::kPickDistance,
                                                  rules::kPickMask);
        if (!hit || !hit->collider || &hit->collider->object() != o) ++missed;
      }
      if (!missed) continue;
      const OrientedBox pick = WorldPickBox(*box);
      Vec3 lo(1e30f), hi(-1e30f);
      for (int i = 0; i < 8; ++i) {
        Vec3 p = pick.center;
        for (int ax = 0; ax < 3; ++ax)
          p += pick.axes[ax] * pick.halfExtents[ax] * (((i >> ax) & 1) ? 1.f : -1.f);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
      }
      const std::optional<Box> seen = view_.Project(lo, hi);
      const float css = float(a.cssWidth) / float(a.width);
      const float w = seen ? seen->width() * css : 0.f, h = seen ? seen->height() * css : 0.f;
      // Across the screen is the world's x; up the screen its y and z.
      const float across = std::max(1.f, 1.1f * kPickCss / std::max(1.f, w));
      const float up = std::max(1.f, 1.1f * kPickCss / std::max(1.f, h));
      const Vec3 size = glm::max(box->size, box->pickSize) * Vec3(across, up, up);
      misses_.Add("pick|" + Path(*o), PointerOf(*o, root), "the pick area of " + Name(*o), a.name,
                  std::max(0.f, kPickCss - std::min(w, h)),
                  Px(w) + " x " + Px(h) + " CSS px across (" + std::to_string(missed) +
                      " corners of the 44-px square about its centre miss it) on a " +
                      std::to_string(a.cssWidth) +
                      "-px-wide screen; give its BoxCollider a pickSize of at least [" + Num(size.x) + ", " +
                      Num(size.y) + ", " + Num(size.z) + "]");
    }
  }

  // Every drag the level offers as it stands: each pickable prop to the
  // scale and to each partner present (one on the plate is out of reach).
  void DragRule(Object& root) {
    for (Object* o : Props(root)) {
      Prop& p = *o->Get<Prop>();
      if (o->layer != kPickLayer || !p.isCanMove || !checker::ColliderOf(*o)) continue;
      if (const BoxCollider* scale = checker::ScaleTrigger(world_)) DragTo(root, *o, *scale, "the scale", "");
      for (Object* partner : p.PartnersPresent()) {
        const BoxCollider* box = checker::ColliderOf(*partner);
        if (box && !partner->Get<Prop>()->isOnScale && ShownBelow(*partner, root))
          DragTo(root, *o, *box, Name(*partner), "");
      }
    }
  }

  // The drag of `held` to `target` touches nothing first that would take it:
  // the scale takes any prop; a prop that answers contacts stops at the
  // first tagged prop it touches.
  void DragTo(Object& root, Object& held, const BoxCollider& target, const std::string& targetName,
              const std::string& when) {
    const GameManager* gm = GameManager::Instance(world_).get();
    const PlayerOperation* player = gm ? gm->player.get() : nullptr;
    if (!player) return;
    const BoxCollider* scale = checker::ScaleTrigger(world_);
    std::vector<const BoxCollider*> colliders = {&target};
    if (scale && scale != &target) colliders.push_back(scale);
    if (held.Get<Prop>()->AnswersContacts())
      for (Object* o : Props(root))
        if (const BoxCollider* c = checker::ColliderOf(*o);
            c && c != &target && o->tag == DataManager::tag_Prop)
          colliders.push_back(c);
    const BoxCollider* first = FirstTouched(view_, held, target, colliders, player->moveHeight);
    if (!first || first == &target) return;
    const std::string crossed = first == scale ? std::string("the scale") : Name(first->object());
    dragMisses_.Add(
        "drag|" + Path(held) + "|" + targetName + "|" + when, PointerOf(held, root),
        "the straight drag of " + Name(held) + " to " + targetName + when, view_.aspect().name, 1.f,
        "it touches " + crossed + " first, which " + (first == scale ? "takes it" : "stops the drag") +
            "; move " + crossed + " off the line from " + Name(held) + " to " + targetName +
            ", or move one of them so that the line passes it by");
  }

  // Every prop shown reads at a glance: its drawing at least 44 CSS px in
  // its longer side on a 360-px-wide phone of the aspect class (a
  // 768-px-wide tablet at 4:3).
  void SizeRule(Object& root, const std::string& situation) {
    const float css = float(view_.aspect().cssWidth) / float(view_.aspect().width);
    for (Object* o : Props(root)) {
      const Thing t = Measure(view_, *o);
      if (!t.drawn) continue;
      const float longer = std::max(t.drawn->width(), t.drawn->height()) * css;
      if (longer >= kPickCss) continue;
      sizeMisses_.Add("size|" + Path(*o), PointerOf(*o, root), Name(*o) + " " + situation,
                      view_.aspect().name, kPickCss - longer,
                      "it is drawn " + Num(longer, "%.1f") + " CSS px in its longer side on a " +
                          std::to_string(view_.aspect().cssWidth) + "-px-wide screen; expected at least " +
                          Px(kPickCss) + " (scale it up by " + Num(kPickCss / std::max(1.f, longer)) + ")");
    }
  }

  // Every interaction the level's start offers, each played on a fresh copy.
  void Interactions() {
    Object& probe = Fresh();
    const std::vector<Object*> props = Props(probe);
    std::vector<std::pair<size_t, size_t>> moves;
    for (size_t a = 0; a < props.size(); ++a)
      if (props[a]->layer == kPickLayer)
        for (size_t b = 0; b < props.size(); ++b)
          if (b != a && props[b]->tag == DataManager::tag_Prop) moves.push_back({a, b});
    Drop(probe);
    for (const auto& [a, b] : moves) {
      Object& copy = Fresh();
      const std::vector<Object*> now = Props(copy);
      if (a < now.size() && b < now.size()) PlayOne(copy, *now[a], *now[b]);
      Drop(copy);
    }
  }

  void PlayOne(Object& copy, Object& held, Object& other) {
    Player player(world_);
    if (!player.usable()) return;
    const std::string move = Name(held) + " -> " + Name(other);
    player.PlayLevel(copy);
    if (!player.Start(held, other)) return;
    if (player.Finish(copy, [&](double) { SampleAll(copy, "during " + move, "move|" + move); }))
      SettledLabels(copy, "after " + move);
  }

  // What an interaction shows (the halves of a cut, charcoal) or leaves
  // somewhere new stands at rest afterwards: its label, like those at the
  // start, overlaps no other label. Pairs that both still stand where they
  // started were measured at rest.
  void SettledLabels(Object& root, const std::string& after) {
    std::vector<Object*> standing;
    std::vector<bool> moved;
    for (Object* o : Props(root)) {
      const Prop& p = *o->Get<Prop>();
      if (p.isOnScale) continue;
      standing.push_back(o);
      moved.push_back(!AtRest(*o) || !restNames_.count(Path(*o)));
    }
    for (const Aspect& aspect : Aspects()) {
      view_.Set(aspect);
      std::vector<std::optional<Box>> labels;
      for (Object* o : standing) labels.push_back(LabelBox(view_, *o, nullptr));
      for (size_t i = 0; i < standing.size(); ++i)
        for (size_t j = i + 1; j < standing.size(); ++j) {
          if (!(moved[i] || moved[j]) || !labels[i] || !labels[j] || !labels[i]->Overlaps(*labels[j], kSlack))
            continue;
          Object& a = *standing[i];
          Object& b = *standing[moved[j] ? j : i];
          const Box& other = *labels[moved[j] ? i : j];
          const Box& mine = *labels[moved[j] ? j : i];
          misses_.Add("settled|" + Path(a) + "|" + Path(*standing[j]), PointerOf(b, root),
                      "the labels of " + Name(a) + " and " + Name(*standing[j]) + " overlap " + after,
                      aspect.name, Overlap(mine, other), ApartAdvice(other, mine, PositionOf(b), Name(b)));
        }
    }
  }

  // What an interaction moved away from its rest pose, or showed: props
  // standing where they rest were framed at rest.
  static bool AtRest(Object& o) {
    const Prop& p = *o.Get<Prop>();
    const Transform& t = o.transform();
    return glm::length(t.position() - p.initPos()) < 1e-3f &&
           std::abs(glm::dot(t.rotation(), p.initRota())) > 1.f - 1e-6f;
  }

  void SampleAll(Object& root, const std::string& situation, const std::string& key) {
    std::vector<Object*> moved;
    for (Object* o : Props(root))
      if (!AtRest(*o) || !restNames_.count(Path(*o))) moved.push_back(o);
    if (moved.empty()) return;
    for (const Aspect& a : Aspects()) {
      view_.Set(a);
      for (Object* o : moved) Framed(root, Measure(view_, *o), situation, key + "|" + Path(*o));
    }
  }

  // The recorded solution played through; at its end the plate and the
  // result views.
  void Solution() {
    const Map* map = level_.Get<Map>();
    if (!map || !map->solution.is_array() || map->solution.empty()) return;
    Object& copy = Fresh();
    {
      Player player(world_);
      if (!player.usable()) return Drop(copy);
      player.PlayLevel(copy);
      size_t i = 0, missed = 0;
      for (const auto& m : map->solution) {
        ++i;
        if (!m.is_array() || m.size() < 2 || !m[0].is_string() || !m[1].is_string()) break;
        const std::string waiting = "while the solution waits before move " + std::to_string(i);
        if (m.size() > 2 && m[2].is_number())
          player.Wait(m[2].get<double>(),
                      [&](double) { SampleAll(copy, waiting, "wait|" + std::to_string(i)); });
        Object* held = Find(copy, m[0].get<std::string>());
        Object* other = m[1] == "scale" ? &player.scale().object() : Find(copy, m[1].get<std::string>());
        if (!held || !other || !held->Get<Prop>()) {
          missed = i;
          break;
        }
        // Named like the same move from the level's start, so that the two gather in one report.
        const std::string move =
            Name(*held) + " -> " + (m[1] == "scale" ? std::string("the scale") : Name(*other));
        SolutionDrag(copy, *held, *other, m[1] == "scale", i);
        if (player.Start(*held, *other) &&
            player.Finish(copy, [&](double) { SampleAll(copy, "during " + move, "move|" + move); }))
          SettledLabels(copy, "after " + move);
      }
      // The plate as the win leaves it; a replay that ends elsewhere would
      // measure a layout no player sees.
      const int32_t total = player.scale().Total();
      if (missed || rules::Judge(total, map->passLevelCondition) != rules::Verdict::Win) {
        site_.report(site_.mapField("solution", missed ? missed - 1 : map->solution.size() - 1),
                     "the framing rules' replay of the recorded solution " +
                         (missed ? "finds no object for move " + std::to_string(missed)
                                 : "ends with " + std::to_string(total) + " on the scale, not the target " +
                                       std::to_string(map->passLevelCondition)) +
                         "; the plate at the win is not measured");
        Drop(copy);
        return;
      }
      for (const Aspect& a : Aspects()) {
        view_.Set(a);
        PlateRules(copy);
      }
    }
    Drop(copy);
  }

  // The recorded move's own drag, from the state the solution has reached,
  // at every aspect class; and what the moves before it showed reads at a glance.
  void SolutionDrag(Object& copy, Object& held, Object& other, bool toScale, size_t move) {
    const BoxCollider* target = toScale ? checker::ScaleTrigger(world_) : checker::ColliderOf(other);
    if (!target || held.Get<Prop>()->isOnScale || move == 1) return;  // the first move was walked at rest
    const std::string when = " at move " + std::to_string(move) + " of the recorded solution";
    for (const Aspect& a : Aspects()) {
      view_.Set(a);
      DragTo(copy, held, *target, toScale ? std::string("the scale") : Name(other), when);
      SizeRule(copy, "as the recorded solution shows it before move " + std::to_string(move));
    }
  }

  // An object of the copy as a recorded move names it: a path suffix, with
  // "#2" for a sibling sharing an earlier sibling's name.
  Object* Find(Object& root, const std::string& name) {
    Object* found = nullptr;
    Walk(root, [&](Object& o) {
      if (found || !ShownBelow(o, root)) return;
      const std::string full = root.name + "/" + checker::Join(checker::Segments(o, &root));
      const bool ends = full == name || (full.size() > name.size() &&
                                         full.compare(full.size() - name.size(), name.size(), name) == 0 &&
                                         full[full.size() - name.size() - 1] == '/');
      if (ends) found = &o;
    });
    return found;
  }

  void PlateRules(Object& root) {
    const std::string& aspect = view_.aspect().name;
    std::vector<Thing> plate, all;
    for (Object* o : Props(root)) {
      all.push_back(Measure(view_, *o));
      if (o->Get<Prop>()->isOnScale) plate.push_back(all.back());
    }
    const std::string where = "on the plate at the end of the solution";
    for (size_t i = 0; i < plate.size(); ++i) {
      const Thing& a = plate[i];
      if (!a.label) continue;
      for (size_t j = 0; j < plate.size(); ++j) {
        if (i == j) continue;
        const Thing& b = plate[j];
        const Prop& pb = *b.prop->Get<Prop>();
        if (j > i && b.label && a.label->Overlaps(*b.label, kSlack))
          misses_.Add("platelabels|" + Path(*a.prop) + "|" + Path(*b.prop),
                      site_.mapField("propsPos", size_t(std::max(0, pb.id))),
                      "the labels of " + Name(*a.prop) + " and " + Name(*b.prop) + " overlap " + where,
                      aspect, Overlap(*a.label, *b.label),
                      ApartAdvice(*a.label, *b.label, PositionOf(*b.prop)) + " (its slot, propsPos[" +
                          std::to_string(pb.id) + "])");
        if (b.drawn && b.nearDepth < a.labelDepth && b.drawn->Overlaps(*a.label, kSlack))
          misses_.Add("platecover|" + Path(*b.prop) + "|" + Path(*a.prop),
                      site_.mapField("propsPos", size_t(std::max(0, pb.id))),
                      Name(*b.prop) + " covers the label of " + Name(*a.prop) + " " + where, aspect,
                      Overlap(*a.label, *b.drawn),
                      ApartAdvice(*a.label, *b.drawn, PositionOf(*b.prop)) + " (its slot, propsPos[" +
                          std::to_string(pb.id) + "])");
      }
    }
    ResultViewRules(root, all);
  }

  // The result views' cards leave the display and every label in sight.
  // The result views' cards leave every label in sight (the display: see
  // CheckResultCards, once for the scene).
  void ResultViewRules(Object& root, const std::vector<Thing>& things) {
    const std::string& aspect = view_.aspect().name;
    for (const Card& card : Cards(view_)) {
      for (const Thing& t : things) {
        if (!t.label || !t.label->Overlaps(card.box, kSlack)) continue;
        const Prop& p = *t.prop->Get<Prop>();
        const Vec2 ppu = view_.PixelsPerUnit(PositionOf(*t.prop));
        const bool above = card.box.y0 + card.box.y1 < float(view_.aspect().height);
        const std::string advice =
            above ? UnderAdvice(*t.label, card.box, PositionOf(*t.prop))
                  : "the label ends at y = " + Px(t.label->y1) +
                        ", the card starts at y = " + Px(card.box.y0) + "; move the prop " +
                        Num((t.label->y1 - card.box.y0 + kSlack) / ppu.y) + " towards +z (away)";
        misses_.Add(
            "result|" + card.name + "|" + Path(*t.prop),
            p.isOnScale ? site_.mapField("propsPos", size_t(std::max(0, p.id))) : PointerOf(*t.prop, root),
            "the result view's '" + card.name + "' covers the label of " + Name(*t.prop) +
                (p.isOnScale ? " on the plate at the end of the solution" : " at rest"),
            aspect, Overlap(*t.label, card.box),
            advice + (p.isOnScale ? " (its slot, propsPos[" + std::to_string(p.id) + "])" : ""));
      }
    }
  }

  World& world_;
  Object& level_;
  const Site& site_;
  View view_;
  Misses misses_;
  Misses dragMisses_;
  Misses sizeMisses_;
  struct Authored {
    std::vector<std::string> segments;
    const Object* parent;
  };
  std::map<const Object*, Authored> authored_;  // the copy's props as the file writes them
  std::set<std::string> restNames_;             // paths of the props shown at the start
  Object* root_ = nullptr;                      // the copy being measured
};

}  // namespace

void CheckResultCards(World& world, const std::function<std::string(Object&)>& pointerOf,
                      const std::function<void(const std::string&, const std::string&)>& report) {
  View view(world);
  if (!view.usable()) return;
  Misses misses;
  for (const Aspect& aspect : Aspects()) {
    view.Set(aspect);
    const std::optional<Box> display = DisplayBox(view);
    if (!display) return;
    for (const Card& card : Cards(view)) {
      if (!display->Overlaps(card.box)) continue;
      const bool above = card.box.y0 + card.box.y1 < display->y0 + display->y1;
      misses.Add(card.name, pointerOf(*card.object),
                 "the result view's '" + card.name + "' covers the scale's display", aspect.name,
                 std::min(card.box.y1, display->y1) - std::max(card.box.y0, display->y0),
                 "the display spans y = " + Px(display->y0) + " to " + Px(display->y1) +
                     ", the card y = " + Px(card.box.y0) + " to " + Px(card.box.y1) + "; expected the card " +
                     (above ? "above the display" : "below the display"));
    }
  }
  Site site;
  site.report = report;
  misses.Report(site);
}

void CheckLevel(World& world, Object& level, const Site& site) {
  Rules(world, level, site).Run();
}

}  // namespace tare::framing

namespace tare::checker {

void CheckResultCards(World& world, ContentLoader& loader, Report& report) {
  const FileMap scene(loader, "scene.json", false);
  framing::CheckResultCards(
      world, [&](Object& o) { return scene.ObjectAt(Segments(o, nullptr)); },
      [&](const std::string& pointer, const std::string& message) {
        report.Add("scene.json", pointer, message);
      });
}

void CheckFraming(World& world, ContentLoader& loader, Report& report, DesignRules& design,
                  const std::string& file, Object& copy) {
  const FileMap map(loader, file, true);
  framing::Site site;
  site.pointerAt = [&](const std::vector<std::string>& segments) { return map.ObjectAt(segments); };
  site.mapField = [&](const char* field, size_t index) {
    return map.FieldAt({}, "Map", field) + "/" + std::to_string(index);
  };
  site.report = [&](const std::string& pointer, const std::string& message) {
    report.Add(file, pointer, message);
  };
  site.broken = [&](const char* rule, const std::string& pointer, const std::string& message) {
    design.Broken(rule, file, pointer, message);
  };
  site.held = [&](const char* rule) { design.Held(rule, file); };
  framing::CheckLevel(world, copy, site);
}

}  // namespace tare::checker
