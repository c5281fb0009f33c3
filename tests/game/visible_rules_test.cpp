// The rules the player can see: the bars of what each vessel holds, drawn
// true to the amounts; the preview of what a held prop's drop would do,
// which agrees with what the drop does; the timer on a fire; badges of one
// size on props of any scale.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/effects/DrawnBounds.h"
#include "game/play/CanvasWeight.h"
#include "game/play/PlayerOperation.h"
#include "game/props/fire_tools/Stick.h"
#include "game/props/fire_tools/Wood.h"
#include "game/solver/LevelView.h"
#include "game/solver/Sandbox.h"
#include "tests/support/GameSession.h"
#include "tests/support/Picture.h"
#include "tests/support/ScratchDir.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Session;
using test::SessionOptions;

Prop* PropNamed(Object& root, const std::string& name) {
  if (root.name == name)
    if (Prop* p = root.Get<Prop>()) return p;
  for (Object* c : root.children())
    if (Prop* p = PropNamed(*c, name)) return p;
  return nullptr;
}

Object& LevelInPlay(World& w) {
  return MapManager::Instance(w)->currentMap->object();
}

// The template of the level a session plays first, before it is set up.
Object& FirstTemplate(World& w, const char* file) {
  return MapManager::Instance(w)->maps[size_t(test::PlayListIndex(file))]->object();
}

// A point of a badge's page, in canvas units from its top-left (y down), on screen.
Vec2 OnScreen(World& w, const Object& badge, Vec2 page) {
  const Canvas* canvas = badge.Get<Canvas>();
  const RectTransform* rt = badge.Get<RectTransform>();
  const float upp = canvas->worldUnitsPerPixel;
  const Mat4 m = badge.transform().localToWorld() * glm::scale(Mat4(1.f), Vec3(upp, -upp, 1.f)) *
                 glm::translate(Mat4(1.f), Vec3(-rt->pivot.x * rt->sizeDelta.x,
                                                -(1.f - rt->pivot.y) * rt->sizeDelta.y, 0.f));
  const Vec3 world = Vec3(m * Vec4(page.x, page.y, 0.f, 1.f));
  Camera* camera = GameManager::Instance(w)->mCamera.get();
  const Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// ---------------------------------------------------------------- the bars

// Two glasses that the liquid's own drawing shows about as full (300 of 400
// and 250 of 300, both within the level's drawn 30 % to 90 %): their bars
// keep one ruler, so the tracks are 4 : 3, the grey floors their empty
// weights and the blue what each holds, and the picture shows exactly that
// along each bar.
// Whatever the capacity, up to the 32-bit range's end, ticks stand at least
// their spacing apart, so a bar holds a handful of them.
TEST(CapacityGauge, TicksStayApartUpToTheEndOfTheRange) {
  const float track = 300.f, spacing = 12.f;
  for (int32_t max : {400, 1000, 250000, 50000000, 2147483647}) {
    SCOPED_TRACE(max);
    const float perGram = track / float(max);
    const int64_t step = CapacityGauge::TickGrams(perGram, spacing);
    EXPECT_GE(float(step) * perGram, spacing);
    EXPECT_LE(max / step, int64_t(track / spacing) + 1);
  }
}

TEST(CapacityGauge, BarsAreDrawnTrueToTheAmountsOnOneRuler) {
  const test::ScratchDir scratch("gauge");
  const std::filesystem::path dir = scratch.path();
  SessionOptions options;
  options.level = "liquid_01_pour.json";
  options.pictures = true;
  options.afterLoad = [](World& w) {
    Object& level = FirstTemplate(w, "liquid_01_pour.json");
    Prop* a = PropNamed(level, "Water");
    Prop* b = PropNamed(level, "Water_Mid");
    ASSERT_TRUE(a && b);
    a->weight = 300, a->minWeight = 100, a->maxWeight = 400;
    b->weight = 250, b->minWeight = 50, b->maxWeight = 300;
  };
  Session s(dir.string(), options);
  ASSERT_TRUE(s.booted());
  s.Send("wait 3.1");
  s.Send("tap StartPanel/btn_ClickStart");
  s.Send("wait 2");
  CapacityGauge* gauge = s.world().FindAll<CapacityGauge>().front();
  Prop* a = PropNamed(LevelInPlay(s.world()), "Water");
  Prop* b = PropNamed(LevelInPlay(s.world()), "Water_Mid");
  ASSERT_TRUE(a && b);
  const CapacityGauge::Drawn* da = gauge->DrawnFor(*a);
  const CapacityGauge::Drawn* db = gauge->DrawnFor(*b);
  ASSERT_TRUE(da && db);
  const float perGram = gauge->unitsPerGram();
  EXPECT_FLOAT_EQ(da->track, gauge->longest);
  for (const auto& [drawn, p] : {std::pair{da, a}, std::pair{db, b}}) {
    EXPECT_NEAR(drawn->track, float(p->maxWeight) * perGram, 0.01f);
    EXPECT_NEAR(drawn->floor, float(p->minWeight) * perGram, 0.01f);
    EXPECT_NEAR(drawn->fill, float(p->weight) * perGram, 0.01f);
  }
  EXPECT_EQ(CapacityGauge::TickGrams(perGram, gauge->tickSpacing), 50);
  EXPECT_EQ(da->ticks, 7);  // every 50 g below 400
  EXPECT_EQ(db->ticks, 5);

  if (!s.drawing()) GTEST_SKIP() << "no EGL context here: the picture is not checked";
  const std::string file = (dir / "gauges.png").string();
  s.Send("screenshot " + file);
  const test::Picture pic = test::LoadPicture(file);
  ASSERT_GT(pic.w, 0);
  auto blue = [](glm::ivec3 c) { return c.b > c.r + 60 && c.b > c.g + 20; };
  auto grey = [](glm::ivec3 c) {
    return std::abs(c.r - 158) < 30 && std::abs(c.g - 163) < 30 && std::abs(c.b - 173) < 30;
  };
  // Along the middle of each bar: the share of its track that is blue and grey.
  auto shares = [&](const Prop& p, const CapacityGauge::Drawn& d) {
    const Object& badge = p.canvasWeight->object();
    const float page = badge.Get<RectTransform>()->sizeDelta.x;
    const float row = badge.Get<RectTransform>()->sizeDelta.y + 3.f + gauge->height / 2.f;
    const Vec2 left = OnScreen(s.world(), badge, {page / 2.f - d.track / 2.f, row});
    const Vec2 right = OnScreen(s.world(), badge, {page / 2.f + d.track / 2.f, row});
    const int y = int(std::lround((left.y + right.y) / 2.f));
    const int x0 = int(std::lround(left.x)), x1 = int(std::lround(right.x));
    const float n = float(x1 - x0);
    return std::pair{float(pic.Count(blue, x0, y, x1, y + 1)) / n,
                     float(pic.Count(grey, x0, y, x1, y + 1)) / n};
  };
  const auto [blueA, greyA] = shares(*a, *da);
  const auto [blueB, greyB] = shares(*b, *db);
  EXPECT_NEAR(blueA, 200.f / 400.f, 0.08f);
  EXPECT_NEAR(blueB, 200.f / 300.f, 0.08f);
  EXPECT_NEAR(greyA, 100.f / 400.f, 0.08f);
  EXPECT_NEAR(greyB, 50.f / 300.f, 0.08f);
}

// ---------------------------------------------------------------- the preview

// Holds `held` short of `partner` (the finger near the partner, no touch)
// for a few frames.
void HoldNear(Session& s, const std::string& held, const std::string& partner) {
  const json from = s.Send("inspect " + held)["screen"];
  const json to = s.Send("inspect " + partner)["screen"];
  const float x0 = from[0], y0 = from[1], x1 = to[0], y1 = to[1];
  s.Send("press " + std::to_string(x0) + " " + std::to_string(y0));
  s.Send("step 2");
  for (int i = 1; i <= 5; ++i) {
    const float t = 0.55f * float(i) / 5.f;
    s.Send("move " + std::to_string(x0 + (x1 - x0) * t) + " " + std::to_string(y0 + (y1 - y0) * t));
    s.Send("step 1");
  }
  s.Send("step 12");
}

// Held near its partner, a glass says what it would give and the partner
// what it would take, in the colours of a gain and a loss on screen; the
// drop then does exactly that, and letting go elsewhere clears the labels.
TEST(MovePreview, TheHeldPropAndItsPartnerTellWhatTheDropWouldDo) {
  const test::ScratchDir scratch("preview");
  const std::filesystem::path dir = scratch.path();
  SessionOptions options;
  options.level = "liquid_01_pour.json";
  options.pictures = true;
  Session s(dir.string(), options);
  ASSERT_TRUE(s.booted());
  s.Send("wait 3.1");
  s.Send("tap StartPanel/btn_ClickStart");
  s.Send("wait 2");
  MovePreview* preview = s.world().FindAll<MovePreview>().front();
  Object& level = LevelInPlay(s.world());
  Prop* water = PropNamed(level, "Water");
  Prop* mid = PropNamed(level, "Water_Mid");
  ASSERT_TRUE(water && mid);
  const std::string shotBefore = (dir / "before.png").string();
  const bool pictures = s.drawing() != nullptr;
  if (pictures) s.Send("screenshot " + shotBefore);

  HoldNear(s, "Water_Mid", "Water");
  ASSERT_EQ(s.Send("state")["held"], "Level/Water_Mid");
  const int32_t room = water->maxWeight - water->weight;
  const int32_t give = mid->weight - mid->minWeight;
  ASSERT_GT(std::min(room, give), 0);
  const std::string gained = preview->TextFor(*water);
  const std::string lost = preview->TextFor(*mid);
  ASSERT_FALSE(gained.empty());
  ASSERT_EQ(gained[0], '+');
  const int32_t moved = std::stoi(gained.substr(1));
  EXPECT_LE(moved, std::min(room, give));
  EXPECT_EQ(lost, "\u2212" + std::to_string(moved));

  if (pictures) {
    const std::string shotHeld = (dir / "held.png").string();
    s.Send("screenshot " + shotHeld);
    const test::Picture before = test::LoadPicture(shotBefore), held = test::LoadPicture(shotHeld);
    auto near = [](Color want) {
      return [want](glm::ivec3 c) {
        return std::abs(c.r - int(want.r * 255)) < 30 && std::abs(c.g - int(want.g * 255)) < 30 &&
               std::abs(c.b - int(want.b * 255)) < 30;
      };
    };
    EXPECT_GT(held.Count(near(preview->gain)) - before.Count(near(preview->gain)), 20)
        << "no gain label drawn";
    EXPECT_GT(held.Count(near(preview->loss)) - before.Count(near(preview->loss)), 20)
        << "no loss label drawn";
  }

  const int32_t waterBefore = water->weight, midBefore = mid->weight;
  const json to = s.Send("inspect Water")["screen"];
  s.Send("move " + to[0].dump() + " " + to[1].dump());
  s.Send("wait 1.5");
  EXPECT_EQ(water->weight - waterBefore, moved);
  EXPECT_EQ(midBefore - mid->weight, moved);
  EXPECT_EQ(preview->TextFor(*water), "");
  s.Send("release");
}

// The preview is played on a copy of the level in a search world; in play
// the same drop runs in the game's world. For every move from the start of
// every shipped level, what the copy shows is what play then does.
TEST(MovePreview, AgreesWithPlayOnEveryMoveFromEveryLevelsStart) {
  const test::ScratchDir scratch("preview_all");
  const std::filesystem::path dir = scratch.path();
  SessionOptions options;
  options.presentation = false;
  options.level = "level00.json";
  Session s(dir.string(), options);
  ASSERT_TRUE(s.booted());
  s.Send("wait 3.1");
  s.Send("tap StartPanel/btn_ClickStart");
  s.Send("wait 1.5");
  World& w = s.world();
  MapManager& maps = *MapManager::Instance(w);
  solver::Sandbox sandbox;
  int checked = 0;
  for (size_t index = 0; index < maps.maps.size(); ++index) {
    // Every drop onto a partner from this level's start, the level rebuilt for each.
    for (size_t pair = 0;; ++pair) {
      w.settings().SetInt("Map", int(index));
      s.Send("tap MainPanel/btn_Replay");
      s.Send("wait 0.6");
      if (GameState::Of(w).CurrentState != StateList::Start) s.Send("tap MainPanel/btn_ClickStart");
      s.Send("step 2");
      Object& level = LevelInPlay(w);
      const solver::LevelView view(level);
      std::vector<std::pair<int, Object*>> moves;
      for (size_t i = 0; i < view.props().size(); ++i)
        if (view.Pickable(int(i)))
          for (Object* partner : view.prop(int(i)).PartnersPresent()) moves.emplace_back(int(i), partner);
      if (pair >= moves.size()) break;
      Prop& held = view.prop(moves[pair].first);
      Object& partner = *moves[pair].second;
      SCOPED_TRACE(maps.maps[index]->object().name + ": " + held.object().name + " onto " + partner.name);
      const MovePreview::Effect effect = MovePreview::Of(sandbox, level, held, partner);
      const std::vector<MovePreview::Seen> before = MovePreview::Look(level);
      const std::vector<Object*> props = view.props();
      PlayerOperation& player = *GameManager::Instance(w)->player;
      player.prop = &held;
      held.OnContact(partner);
      if (held.isCanMove) {  // put back at once: refused
        EXPECT_FALSE(effect.played);
        continue;
      }
      s.Send("wait 6");
      std::vector<MovePreview::Seen> after;
      const solver::LevelView now(level);
      for (const MovePreview::Seen& b : before) {
        const Prop& p = *b.prop;
        const CanvasWeight* badge = p.canvasWeight.get();
        after.push_back({b.prop, p.weight, badge && now.Shown(p.object()) && now.Shown(badge->object())});
      }
      const size_t heldAt = size_t(std::find(props.begin(), props.end(), &held.object()) - props.begin());
      const size_t partnerAt = size_t(std::find(props.begin(), props.end(), &partner) - props.begin());
      std::vector<std::pair<Prop*, std::string>> played, shown;
      for (const auto& [i, text] : MovePreview::Read(w, before, after, heldAt, partnerAt))
        played.emplace_back(before[i].prop.get(), text);
      for (const auto& [prop, text] : effect.texts) shown.emplace_back(prop.get(), text);
      EXPECT_TRUE(effect.played);
      EXPECT_EQ(shown, played);
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

// ---------------------------------------------------------------- the fire's time

// The drilled wood shows the seconds it has left, counting down with the
// game's clock and gone when it goes out; the stick caught from it shows its own.
TEST(FireTimer, TheBurningWoodAndStickShowTheTimeTheyHaveLeft) {
  const test::ScratchDir scratch("fire_timer");
  const std::filesystem::path dir = scratch.path();
  Session s(dir.string(), SessionOptions{true, "fire_01.json", false, nullptr});
  ASSERT_TRUE(s.booted());
  s.Send("wait 3.1");
  s.Send("tap StartPanel/btn_ClickStart");
  s.Send("wait 2");
  FireTimer* timer = s.world().FindAll<FireTimer>().front();
  Object& level = LevelInPlay(s.world());
  auto* wood = dynamic_cast<Wood*>(PropNamed(level, "Wood"));
  auto* stick = dynamic_cast<Stick*>(PropNamed(level, "Stick"));
  ASSERT_TRUE(wood && stick);
  EXPECT_LT(timer->SecondsShown(*wood), 0.f);
  s.Send("drag Stick Wood");
  s.Send("wait 1.1");
  ASSERT_TRUE(wood->isFire);
  const float first = timer->SecondsShown(*wood);
  EXPECT_GT(first, float(Wood::kBurnSeconds) - 0.4f);
  s.Send("wait 1");
  EXPECT_NEAR(timer->SecondsShown(*wood), first - 1.f, 0.02f);
  s.Send("drag Stick Wood");
  s.Send("wait 1.1");
  ASSERT_TRUE(stick->isFire);
  EXPECT_GT(timer->SecondsShown(*stick), float(Stick::kBurnSeconds) - 0.4f);
  s.Send("wait 3");
  EXPECT_FALSE(wood->isFire);
  EXPECT_LT(timer->SecondsShown(*wood), 0.f);
  EXPECT_LT(timer->SecondsShown(*stick), 0.f);
}

// ---------------------------------------------------------------- the badges

// A badge reads at one size whatever its prop's scale: the coin drawn larger
// in its level and the candle modelled at a third (its badge scaled back in
// the prefab) show badges as tall on screen as their neighbours' in the same
// row (a row nearer the camera is drawn larger).
TEST(BadgeSize, EveryBadgeIsDrawnAtOneSize) {
  const struct {
    const char* level;
    const char* scaled;
    const char* plain;
  } cases[] = {{"level03.json", "Coin", "Shoe"}, {"fire_03.json", "Candle", "Flamethrower"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const test::ScratchDir scratch("badge_size");
    const std::filesystem::path dir = scratch.path();
    Session s(dir.string(), SessionOptions{true, c.level, false, nullptr});
    ASSERT_TRUE(s.booted());
    s.Send("wait 3.1");
    s.Send("tap StartPanel/btn_ClickStart");
    s.Send("wait 2");
    Object& level = LevelInPlay(s.world());
    const Camera* cam = GameManager::Instance(s.world())->mCamera.get();
    auto drawnHeight = [&](const char* name) {
      const Prop* p = PropNamed(level, name);
      EXPECT_TRUE(p && p->canvasWeight) << name;
      if (!p || !p->canvasWeight) return 0.f;
      const auto box = present::ProjectCanvas(*cam, p->canvasWeight->object(), true);
      return box ? box->height() : 0.f;
    };
    const float plain = drawnHeight(c.plain);
    ASSERT_GT(plain, 10.f);
    EXPECT_NEAR(drawnHeight(c.scaled) / plain, 1.f, 0.05f);
  }
}

}  // namespace
}  // namespace tare
