// The presentation of touch and outcome: partner glows from the dispatch
// tables, the eased drawn pose of props, the held prop's badge in front, the
// tap-to-start prompt giving way, the outcome's camera, the UI fading as the
// game shows and hides it, and that none of it changes what the game is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "engine/storage/Storage.h"
#include "game/Game.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/effects/ActionFrame.h"
#include "game/effects/BadgeFront.h"
#include "game/effects/CutCover.h"
#include "game/effects/DrawnBounds.h"
#include "game/effects/OutcomeJuice.h"
#include "game/effects/PartnerHighlight.h"
#include "game/effects/PromptFade.h"
#include "game/effects/PresentLocal.h"
#include "game/effects/PropFeel.h"
#include "game/effects/RoomSet.h"
#include "game/effects/ShowFade.h"
#include "game/play/CanvasWeight.h"
#include "game/props/fire_tools/Flamethrower.h"
#include "game/props/fire_tools/Stick.h"
#include "game/props/fruit/Knife.h"
#include "game/props/liquids/CocoHalf.h"
#include "game/props/liquids/Sponge.h"
#include "game/props/liquids/Water.h"
#include "game/solver/Explorer.h"
#include "game/solver/Sandbox.h"
#include "game/ui/GhostHand.h"
#include "game/ui/Tutor.h"
#include "tests/game/PlayFixture.h"
#include "tests/support/GameSession.h"
#include "tests/support/Picture.h"
#include "tests/support/PlayList.h"
#include "tests/support/ScratchDir.h"

namespace tare {
namespace {

using nlohmann::json;
using test::PlayScene;
using test::Step;

// Every name some class dispatches on, each on one prop of the scene.
const char* const kAllPartnerNames[] = {"SaltPile",       "AlcoholBurner", "Sponge",
                                        "Water",          "CocoHalf",      "Glass_CoconutJuice",
                                        "Coco",           "ElectricFan",   "Watermelon",
                                        "WatermelonHalf", "Water_Mid",     "Water_Small",
                                        "RedWineGlass",   "Candle",        "Waterlogging",
                                        "GoldDust",       "ConcreteGrey",  "Goldmine_Before",
                                        "Goldmine_After", "IronPan",       "Wood_Entirety",
                                        "KnifeStone",     "FruitKnife",    "Plank",
                                        "WoodHalf",       "Wood",          "IceSurface"};

class FeelScene : public ::testing::Test {
 public:
  // A table full of partners for anyone, a prop that nobody answers, and
  // the prop to hold (named `heldName`, so a coconut half sees the other).
  template <class P>
  P& Build(PlayScene& s, const char* heldName) {
    float x = 2.f;
    for (const char* name : kAllPartnerNames) {
      s.AddProp(name, Vec3(x, 5.f, 20.f), 10);
      x += 0.7f;
    }
    s.AddProp("Book", Vec3(x, 5.f, 20.f), 10);
    P& held = s.AddProp<P>(heldName, Vec3(7.f, 5.f, 12.f), 10);
    highlight_ = &s.world.CreateObject("Presentation").Add<PartnerHighlight>();
    return held;
  }

  PartnerHighlight* highlight_ = nullptr;
};

// What glows for a held prop is the names its own class dispatches on (each
// present once here), then the scale; a prop that answers nobody lights the
// scale alone, and letting go puts every glow out.
TEST_F(FeelScene, TheGlowsOfAHeldPropAreItsDispatchTableAndTheScale) {
  const struct {
    const char* className;
    std::function<Prop&(FeelScene&, PlayScene&)> make;
  } cases[] = {
      {"Water", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Water>(s, "Water"); }},
      {"Sponge", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Sponge>(s, "Sponge"); }},
      {"Flamethrower",
       [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Flamethrower>(s, "Flamethrower"); }},
      {"Knife", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Knife>(s, "Knife"); }},
      {"Stick", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Stick>(s, "Stick"); }},
      {"CocoHalf", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<CocoHalf>(s, "CocoHalf"); }},
      {"Prop", [](FeelScene& f, PlayScene& s) -> Prop& { return f.Build<Prop>(s, "Apple"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    PlayScene s;
    Prop& held = c.make(*this, s);
    Step(s.world);
    EXPECT_TRUE(highlight_->lit().empty());
    s.Press(s.ScreenOf(held));
    Step(s.world, 3);
    ASSERT_EQ(s.player->prop.get(), &held);

    std::vector<std::string> names;
    for (const ObjRef& o : highlight_->lit()) names.push_back(o->name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "ElectronicScale");
    names.pop_back();
    std::vector<std::string> expected = held.PartnerNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const ObjRef& o : highlight_->lit()) {
      EXPECT_NE(o.get(), &held.object());
      EXPECT_GT(DrawnGlow(*o).a, 0.f) << o->name;
    }

    s.Release(s.ScreenOf(held));
    Step(s.world, 30);
    EXPECT_TRUE(highlight_->lit().empty());
    for (Object* o : {&s.scale->object()}) EXPECT_EQ(DrawnGlow(*o).a, 0.f);
  }
}

// The partner under the finger shines brighter than the others.
TEST_F(FeelScene, ThePartnerUnderTheFingerBrightens) {
  PlayScene s;
  highlight_ = &s.world.CreateObject("Presentation").Add<PartnerHighlight>();
  Stick& stick = s.AddProp<Stick>("Stick", Vec3(7.f, 5.f, 12.f), 10);
  Prop& wood = s.AddProp("Wood", Vec3(10.f, 5.f, 12.f), 10);
  Step(s.world);
  s.Press(s.ScreenOf(stick));
  Step(s.world);
  // The finger beside the wood, the stick not yet touching it.
  s.MoveTo(s.ScreenOf(Vec3(9.32f, 5.f, 12.f)));
  Step(s.world, 20);
  ASSERT_EQ(s.player->prop.get(), &stick);
  EXPECT_EQ(highlight_->focus().get(), &wood.object());
  EXPECT_GT(DrawnGlow(wood.object()).a, DrawnGlow(s.scale->object()).a + 0.2f);
}

// A glow eases in when a prop is picked up and out when it is let go: it
// sets off and arrives slowly, never jumps, and ends at its strength.
TEST_F(FeelScene, AGlowEasesInAndOut) {
  PlayScene s;
  highlight_ = &s.world.CreateObject("Presentation").Add<PartnerHighlight>();
  Prop& book = s.AddProp("Book", Vec3(7.f, 5.f, 12.f), 10);
  Step(s.world);
  auto follow = [&](int frames) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
      Step(s.world);
      seen.push_back(DrawnGlow(s.scale->object()).a);
    }
    return seen;
  };
  const int frames = int(std::lround(highlight_->fadeSeconds / 0.01)) + 5;
  s.Press(s.ScreenOf(book));
  const std::vector<float> in = follow(frames);
  s.Release(s.ScreenOf(book));
  const std::vector<float> out = follow(frames);
  for (const auto& [seen, from, to] :
       {std::tuple(in, 0.f, highlight_->strength), std::tuple(out, highlight_->strength, 0.f)}) {
    SCOPED_TRACE(from < to ? "in" : "out");
    EXPECT_NEAR(seen.back(), to, 1e-5f);
    float largest = 0.f;
    for (size_t i = 1; i < seen.size(); ++i) {
      const float d = (seen[i] - seen[i - 1]) * (to > from ? 1.f : -1.f);
      EXPECT_GE(d, -1e-6f) << "frame " << i;
      largest = std::max(largest, d);
    }
    // No jump: a linear fade would step by span / frames, an eased one
    // starts below that and peaks at 1.5 times it.
    const float linear = std::abs(to - from) * 0.01f / highlight_->fadeSeconds;
    EXPECT_LT(std::abs(seen[0] - from), linear);
    EXPECT_LT(largest, 1.6f * linear);
  }
}

// The badge of the prop in the hand is drawn in front; it stays there once
// the prop is let go, until another prop is picked up.
TEST_F(FeelScene, TheHeldPropsBadgeIsInFrontUntilAnotherIsPicked) {
  PlayScene s;
  BadgeFront& front = s.world.CreateObject("Presentation").Add<BadgeFront>();
  auto withBadge = [&](const char* name, Vec3 at) -> Prop& {
    Prop& p = s.AddProp(name, at, 10);
    p.canvasWeight = &s.world.CreateObject(std::string(name) + "Badge", &p.object()).Add<CanvasWeight>();
    return p;
  };
  Prop& a = withBadge("A", Vec3(6.f, 5.f, 12.f));
  Prop& b = withBadge("B", Vec3(9.f, 5.f, 12.f));
  auto inFront = [](const Prop& p) {
    const Presentation* pr = p.canvasWeight->object().Get<Presentation>();
    return pr && pr->front;
  };
  Step(s.world);
  EXPECT_EQ(front.prop(), nullptr);
  EXPECT_FALSE(inFront(a) || inFront(b));
  const struct {
    Prop* pick;
    Prop* other;
  } turns[] = {{&a, &b}, {&b, &a}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.pick->object().name);
    s.Press(s.ScreenOf(*turn.pick));
    Step(s.world, 2);
    ASSERT_EQ(s.player->prop.get(), turn.pick);
    EXPECT_TRUE(inFront(*turn.pick));
    EXPECT_FALSE(inFront(*turn.other));
    s.Release(s.ScreenOf(*turn.pick));
    Step(s.world, 30);
    EXPECT_EQ(front.prop(), turn.pick);
    EXPECT_TRUE(inFront(*turn.pick));
    EXPECT_FALSE(inFront(*turn.other));
  }
}

// The eased pose is only drawn: the prop's pose jumps where the game puts it
// while the drawn prop sets off from where it was drawn and arrives within
// the ease; a held prop is drawn lifted.
TEST_F(FeelScene, TheDrawnPropEasesWhereTheGameSetsItAtOnce) {
  PlayScene s;
  Prop& p = s.AddProp("Book", Vec3(7.f, 5.f, 12.f), 10);
  PropFeel& feel = s.world.CreateObject("Presentation").Add<PropFeel>();
  s.maps->currentMap = s.map;
  p.object().SetParent(&s.map->object());
  Step(s.world);
  s.Press(s.ScreenOf(p));
  Step(s.world);
  s.MoveTo(s.ScreenOf(Vec3(9.f, 5.f, 13.f)));
  Step(s.world, 5);
  const Vec3 held = p.object().transform().position();
  EXPECT_GT(DrawnPosition(p.object()).y, held.y + 0.5f * feel.liftHeight);

  s.Release(s.ScreenOf(Vec3(9.f, 5.f, 13.f)));
  Step(s.world);
  const Vec3 rest = p.initPos();
  test::ExpectVec(p.object().transform().position(), rest);  // the game put it back at once
  const Vec3 drawn = DrawnPosition(p.object());
  EXPECT_GT(glm::length(drawn - rest), 0.5f * glm::length(held - rest));  // drawn still near the finger
  test::StepSeconds(s.world, feel.easeSeconds + 0.1);
  test::ExpectVec(DrawnPosition(p.object()), rest, 1e-4f);
}

// A prop the game had turned (a pour's tilt) eases back upright as drawn,
// while its badge keeps the fixed tilt the game holds it at, in the picture
// too, and goes with the prop's drawn place.
TEST_F(FeelScene, TheBadgeKeepsItsTiltWhileItsPropEasesBackUpright) {
  PlayScene s;
  Prop& p = s.AddProp("Glass", Vec3(7.f, 5.f, 12.f), 10);
  p.canvasWeight = &s.world.CreateObject("GlassBadge", &p.object()).Add<CanvasWeight>();
  Object& badge = p.canvasWeight->object();
  badge.transform().SetLocalPosition(Vec3(0.f, 1.f, 0.f));
  s.world.CreateObject("Presentation").Add<PropFeel>();
  s.maps->currentMap = s.map;
  p.object().SetParent(&s.map->object());
  Step(s.world);
  s.Press(s.ScreenOf(p));
  Step(s.world, 3);
  ASSERT_EQ(s.player->prop.get(), &p);
  p.object().transform().SetRotation(QuatFromEuler(Vec3(0.f, 0.f, 70.f)));  // the pour's tilt
  Step(s.world);
  s.Release(s.ScreenOf(p));
  auto rotation = [](const Mat4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) r[i] = glm::normalize(r[i]);
    return glm::quat_cast(r);
  };
  float turned = 0.f;
  for (int frame = 0; frame < 20; ++frame) {
    SCOPED_TRACE(frame);
    Step(s.world);
    const Mat4 drawn = DrawnLocalToWorld(badge), prop = DrawnLocalToWorld(p.object());
    test::ExpectSameRotation(rotation(drawn), badge.transform().rotation());
    test::ExpectVec(Vec3(drawn[3]), Vec3(prop * Vec4(badge.transform().localPosition(), 1.f)));
    turned = std::max(turned, 1.f - std::abs(glm::dot(rotation(prop), p.object().transform().rotation())));
  }
  EXPECT_GT(turned, 0.01f) << "the prop itself is drawn turned while it eases";
}

// Interacts with objects named "Partner" (a cut that ends at once).
class CuttingProbe : public Prop {
  TARE_COMPONENT(CuttingProbe)

  const InteractionTable& Interactions() const override {
    static const InteractionTable table = {
        On<CuttingProbe>("Partner", InteractionKind::Cut, [](CuttingProbe& p, Object&) {
          p.EndInteraction();
          return true;
        })};
    return table;
  }

 protected:
  bool HandlesContacts() const override { return true; }
};

// A move counts as done when the player makes it; the same moves played in a
// world of its own (the tutor's replay of the recorded solution, a search for
// a hint) teach nothing. The mark lives in the progress store, not in the
// settings.
TEST_F(FeelScene, OnlyMovesInPlayAreStoredAsTaught) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tare_feel_taught";
  std::filesystem::remove_all(dir);
  {
    test::Session s(dir.string(), false, "liquid_01_pour.json");
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.05"}) s.Send(line);
    Map* level = MapManager::Instance(s.world())->currentMap.get();
    ASSERT_TRUE(level);
    const std::vector<solver::NamedMove> moves = solver::RecordedMoves(level->solution);
    ASSERT_FALSE(moves.empty());
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    const solver::ReplayResult replay = explorer.Replay(level->object(), moves);
    ASSERT_TRUE(replay.won()) << replay.error;
    ASSERT_EQ(replay.mechanics.front(), Mechanic::Pour);
    const std::string key = std::string(Tutor::kTaughtPrefix) + "pour";
    EXPECT_FALSE(s.world().progress().Has(key));

    s.Send("drag " + moves.front().first + " " + moves.front().second);
    EXPECT_EQ(s.world().progress().GetInt(key), 1);
    EXPECT_TRUE(Tutor::Instance(s.world())->Taught(Mechanic::Pour));
    for (const auto& [name, value] : s.world().settings().All())
      EXPECT_EQ(name.rfind(Tutor::kTaughtPrefix, 0), std::string::npos) << name;
  }
  std::filesystem::remove_all(dir);
}

// A drop on a prop that gives no answer is met with a head shake of that
// prop, drawn only: refused by the contact protocol (a prop with a table that
// lacks it), or let go over it (a prop with no table at all). A drop on the
// empty table shakes nothing.
TEST_F(FeelScene, ADropOnAPropThatDoesNotAnswerShakesIt) {
  const struct {
    const char* what;
    bool handles;  // the held prop has a dispatch table
    bool overIt;   // let go over the other prop
    bool shakes;
  } cases[] = {{"refused by the table", true, true, true},
               {"let go over it", false, true, true},
               {"let go on the table", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayScene s;
    s.world.CreateObject("Presentation").Add<PropFeel>();
    s.maps->currentMap = s.map;
    Prop& book = s.AddProp("Book", Vec3(9.f, 5.f, 12.f), 10);
    Prop& held = c.handles ? static_cast<Prop&>(s.AddProp<CuttingProbe>("Probe", Vec3(6.f, 5.f, 12.f), 10))
                           : s.AddProp("Apple", Vec3(6.f, 5.f, 12.f), 10);
    book.object().SetParent(&s.map->object());
    held.object().SetParent(&s.map->object());
    Step(s.world);
    const Vec3 bookAt = book.object().transform().position();
    const Vec3 to = c.overIt ? bookAt : Vec3(7.5f, 5.f, 9.f);
    s.Press(s.ScreenOf(held));
    Step(s.world);
    for (int i = 1; i <= 10; ++i) {
      s.MoveTo(s.ScreenOf(held.initPos() + (to - held.initPos()) * (float(i) / 10.f)));
      Step(s.world);
    }
    s.Release(s.ScreenOf(to));
    float turned = 0.f, moved = 0.f;
    for (int frame = 0; frame < 30; ++frame) {
      Step(s.world);
      if (const Presentation* p = book.object().Get<Presentation>()) {
        turned = std::max(turned, glm::degrees(glm::angle(p->turn)));
        moved = std::max(moved, glm::length(p->offset));
      }
      test::ExpectVec(book.object().transform().position(), bookAt);
    }
    EXPECT_EQ(turned > 1.f && moved > 0.02f, c.shakes) << turned << " degrees, " << moved;
    test::StepSeconds(s.world, 0.5);
    const Presentation* p = book.object().Get<Presentation>();
    EXPECT_TRUE(!p || (p->offset == Vec3(0.f) && p->turn == Quat(1.f, 0.f, 0.f, 0.f))) << "the shake is over";
  }
}

// ---------------------------------------------------------------- the real game

using test::Session;

struct Observed {
  std::vector<std::string> states;
  float eased = 0.f;        // the largest drawn offset of a prop seen
  float cameraMoved = 0.f;  // the largest gap between the drawn and the real camera
  int lingering = 0;        // answers after which a hidden UI object was still drawn
  float covered = 0.f;      // the highest the cover over a level's set-up was seen
  float aside = 0.f;        // the furthest a badge was drawn from its place
};

Observed Play(Session& s) {
  Observed seen;
  auto look = [&] {
    seen.states.push_back(s.Send("state").dump());
    bool lingering = false;
    for (Presentation* p : s.world().FindAll<Presentation>()) {
      lingering = lingering || (!p->object().activeInHierarchy() && DrawnActive(p->object()));
      if (p->object().Get<Prop>()) seen.eased = std::max(seen.eased, glm::length(p->offset));
      if (p->object().Get<CanvasWeight>()) seen.aside = std::max(seen.aside, glm::length(p->offset));
      if (Camera* cam = p->object().Get<Camera>())
        seen.cameraMoved = std::max(seen.cameraMoved, glm::length(DrawnPosition(cam->object()) -
                                                                  cam->object().transform().position()));
    }
    seen.lingering += lingering;
    for (CutCover* c : s.world().FindAll<CutCover>()) seen.covered = std::max(seen.covered, c->level());
  };
  const char* script[] = {
      "wait 3.1",         "tap StartPanel/btn_ClickStart",
      "wait 1.2",
      "drag Stick Apple",  // no entry: put back at once
      "step 1",           "step 4",
      "drag Stick Wood",  "step 1",
      "wait 1.2",         "wait 1.5",
      "drag Wood scale",  "step 1",
      "step 6",           "drag Stick scale",  // the win
      "wait 0.5",         "wait 0.5",
      "tap btn_Replays1", "wait 0.2",
      "drag Wood scale",  // under the overlay: the press only releases play
      "step 1",           "drag Wood scale",
      "drag Apple scale",  // 82 on 80: the burst
      "wait 1.05",        "step 10",
      "wait 1",
  };
  for (const char* line : script) {
    s.Send(line);
    look();
  }
  return seen;
}

// Same frames, same answers: the ease, the glows, the camera, the fades and
// the rooms are drawn and nothing else (the run with them plays in the last
// room). That run also shows that they did something.
TEST(FeelLayer, LeavesEveryDriverStateAnswerAsItWas) {
  const test::ScratchDir scratch("feel");
  const std::filesystem::path base = scratch.path();
  Observed plain, presented;
  {
    Session s((base / "plain").string(), false);
    ASSERT_TRUE(s.booted());
    plain = Play(s);
  }
  {
    Session s((base / "presented").string(), true);
    ASSERT_TRUE(s.booted());
    RoomSet* rooms = RoomSet::Of(s.world());
    ASSERT_TRUE(rooms);
    rooms->Show(int32_t(rooms->rooms.size()) - 1);
    presented = Play(s);
  }
  ASSERT_EQ(plain.states.size(), presented.states.size());
  for (size_t i = 0; i < plain.states.size(); ++i)
    EXPECT_EQ(plain.states[i], presented.states[i]) << "answer " << i;
  EXPECT_EQ(plain.eased, 0.f);
  EXPECT_GT(presented.eased, 0.1f);
  EXPECT_EQ(plain.cameraMoved, 0.f);
  EXPECT_GT(presented.cameraMoved, 0.05f);
  EXPECT_EQ(plain.lingering, 0);
  EXPECT_GT(presented.lingering, 0);
  EXPECT_EQ(plain.covered, 0.f);
  EXPECT_GT(presented.covered, 0.f);
  EXPECT_EQ(plain.aside, 0.f);
  EXPECT_GT(presented.aside, 0.05f);
  // The level was really played: won, then burst.
  const json last = json::parse(presented.states.back());
  EXPECT_EQ(last["views"]["fail"], true);
  EXPECT_EQ(last["scale"]["broken"], true);
}

// The caption never hides what the hand teaches: on lessons laid out low and
// high, the card shares no pixel with the drawn props the hand goes between
// or their badges, and it is there while the hand shows.
TEST(FeelLayer, TheCaptionStandsClearOfTheLessonsProps) {
  const auto base = std::filesystem::temp_directory_path() / ("tare_caption_" + std::to_string(::getpid()));
  for (const char* level : {"liquid_01_pour.json", "liquid_18_boil.json", "liquid_24_burner_dry.json",
                            "fire_09.json", "liquid_27_pan_salt.json", "fire_10.json"}) {
    SCOPED_TRACE(level);
    Session s((base / level).string(), true, level);
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.0"}) s.Send(line);
    Tutor* tutor = Tutor::Instance(s.world()).get();
    ASSERT_TRUE(tutor && tutor->hand && tutor->caption);
    GhostHand& hand = *tutor->hand;
    ASSERT_TRUE(hand.showing());
    ASSERT_TRUE(tutor->caption->showing());
    const Rect r = tutor->caption->object().Get<RectTransform>()->screenRect();
    const present::ScreenBox card{r.x, r.y, r.x + r.w, r.y + r.h};
    const Camera* cam = MainCamera(s.world());
    for (const ObjRef& ref : {hand.from(), hand.to()}) {
      Object* o = ref.get();
      ASSERT_TRUE(o);
      const Prop* prop = o->Get<Prop>();
      if (!prop) continue;  // the scale
      Vec3 lo, hi;
      ASSERT_TRUE(present::DrawnBounds(*o, &lo, &hi));
      EXPECT_EQ(card.Shared(*present::Project(*cam, lo, hi)), 0.f) << o->Path();
      if (const CanvasWeight* badge = prop->canvasWeight.get()) {
        EXPECT_EQ(card.Shared(*present::ProjectCanvas(*cam, badge->object())), 0.f) << o->Path() << "'s badge";
      }
    }
  }
  std::filesystem::remove_all(base);
}

// While a pour runs, no badge is drawn over the two glasses, and the camera
// is drawn leaning in; once it is over every badge is drawn at its place again
// and the camera where it stands. The game's badges never moved.
TEST(FeelLayer, BadgesStepAsideFromAnInteractionAndTheCameraLeansIn) {
  const test::ScratchDir scratch("aside");
  const std::filesystem::path dir = scratch.path();
  {
    Session s(dir.string(), true, "liquid_01_pour.json");
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.6"}) s.Send(line);
    ActionFrame* frame = s.world().FindAll<ActionFrame>().front();
    Camera* cam = MainCamera(s.world());
    auto badges = [&] {
      std::vector<CanvasWeight*> out;
      for (CanvasWeight* b : s.world().FindAll<CanvasWeight>())
        if (b->object().activeInHierarchy()) out.push_back(b);
      return out;
    };
    std::vector<Vec3> places;
    for (CanvasWeight* b : badges()) places.push_back(b->object().transform().position());
    s.Send("drag Water_Mid Water");
    int framed = 0;
    float leaned = 0.f;
    for (int i = 0; i < 200 && (framed == 0 || frame->framing()); ++i) {
      s.Send("step 1");
      if (!frame->framing()) continue;
      ++framed;
      leaned =
          std::max(leaned, glm::length(DrawnPosition(cam->object()) - cam->object().transform().position()));
      if (framed < 30) continue;  // the badges are on their way
      for (CanvasWeight* b : badges()) {
        SCOPED_TRACE(b->object().Path());
        const auto drawn = present::ProjectCanvas(*cam, b->object(), true);
        ASSERT_TRUE(drawn);
        EXPECT_LT(drawn->Shared(frame->actionBox()), 0.05f * drawn->area()) << "frame " << framed;
      }
    }
    EXPECT_GT(framed, 50) << "the pour was framed while it ran";
    EXPECT_GT(leaned, 0.3f);
    s.Send("wait 1");
    for (CanvasWeight* b : badges()) {
      const Presentation* p = b->object().Get<Presentation>();
      EXPECT_TRUE(!p || p->offset == Vec3(0.f)) << b->object().Path();
    }
    EXPECT_EQ(DrawnPosition(cam->object()), cam->object().transform().position());
    std::vector<Vec3> after;
    for (CanvasWeight* b : badges()) after.push_back(b->object().transform().position());
    ASSERT_EQ(after.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) test::ExpectVec(after[i], places[i]);
  }
}

// Showing a room shows it alone, lights the scene as it says, and counts
// round the list (that rooms change no answer, the test above shows: its
// presented run plays in the last room).
TEST(FeelLayer, ARoomIsShownAloneAndLightsTheScene) {
  const test::ScratchDir scratch("rooms");
  const std::filesystem::path dir = scratch.path();
  {
    Session s(dir.string(), true);
    ASSERT_TRUE(s.booted());
    RoomSet* rooms = RoomSet::Of(s.world());
    ASSERT_TRUE(rooms);
    const int32_t count = int32_t(rooms->rooms.size());
    ASSERT_GE(count, 2);
    EXPECT_EQ(rooms->shown(), 0);
    const std::pair<int32_t, int32_t> asked[] = {
        {1, 1}, {count, 0}, {count + 1, 1}, {-3, 0}, {count - 1, count - 1}};
    for (const auto& [index, shown] : asked) {
      rooms->Show(index);
      EXPECT_EQ(rooms->shown(), shown) << "asked for " << index;
      for (int32_t r = 0; r < count; ++r)
        EXPECT_EQ(rooms->rooms[size_t(r)]->object().activeSelf(), r == shown) << "room " << r;
      const Room& room = *rooms->rooms[size_t(shown)];
      EXPECT_EQ(rooms->light->color, room.lightColor);
      EXPECT_EQ(rooms->light->intensity, room.lightIntensity);
      EXPECT_EQ(rooms->camera->background, room.sky);
    }
  }
}

// The tap-to-start prompt on the first level of a new kind of move: gone
// while the hand teaches, back (eased, never in a jump) once it is done,
// gone again while a prop is held through the overlay (play already released
// by the start transition). After a replay the overlay holds play: a press
// on a prop there picks nothing, and the prompt pulses once, larger and back,
// while the lift releases play. Its text, colour and place in the scene stay
// as the game set them.
TEST(FeelLayer, ThePromptGivesWayToTheHandAndToTheHeldProp) {
  const test::ScratchDir scratch("prompt");
  const std::filesystem::path dir = scratch.path();
  {
    Session s(dir.string(), true);
    ASSERT_TRUE(s.booted());
    const std::vector<PromptFade*> fades = s.world().FindAll<PromptFade>();
    ASSERT_EQ(fades.size(), 1u);
    Object* prompt = fades[0]->prompt.get();
    GhostHand* hand = fades[0]->hand.get();
    ASSERT_TRUE(prompt && hand);
    const Text* text = prompt->Get<Text>();
    ASSERT_TRUE(text);
    const std::string words = text->text;
    const Color colour = text->color;
    auto untouched = [&] {
      EXPECT_TRUE(prompt->activeInHierarchy());
      EXPECT_EQ(text->text, words);
      EXPECT_EQ(text->color, colour);
    };

    s.Send("wait 3.1");
    s.Send("tap StartPanel/btn_ClickStart");
    s.Send("wait 2.6");
    ASSERT_TRUE(hand->showing());
    EXPECT_EQ(DrawnAlpha(*prompt), 0.f);
    untouched();

    // The lesson put away by hand (the tutor would bring it back).
    for (Tutor* t : s.world().FindAll<Tutor>()) t->SetEnabled(false);
    hand->Hide();
    std::vector<float> back;
    for (int i = 0; i < 40; ++i) {
      s.Send("step 1");
      back.push_back(DrawnAlpha(*prompt));
    }
    EXPECT_EQ(back.back(), 1.f);
    const float linear = 0.01f / fades[0]->fadeSeconds;
    for (size_t i = 1; i < back.size(); ++i) {
      EXPECT_GE(back[i], back[i - 1]) << "frame " << i;
      EXPECT_LT(back[i] - back[i - 1], 1.6f * linear) << "frame " << i;
    }
    untouched();

    const auto drawnScale = [&] {
      const Presentation* p = prompt->Get<Presentation>();
      return p ? p->scale : 1.f;
    };
    const json at = s.Send("inspect Stick")["screen"];
    const std::string press = "press " + at[0].dump() + " " + at[1].dump();
    s.Send(press);
    s.Send("wait 0.4");
    ASSERT_EQ(s.Send("state")["state"], "Start");
    EXPECT_EQ(DrawnAlpha(*prompt), 0.f);
    EXPECT_EQ(drawnScale(), 1.f) << "a press that picked a prop is no tap on the overlay";
    untouched();
    s.Send("release");
    s.Send("step 2");
    EXPECT_FALSE(prompt->activeInHierarchy()) << "the lift hides the overlay";

    s.Send("tap MainPanel/btn_Replay");
    s.Send("wait 0.5");
    ASSERT_EQ(s.Send("state")["state"], "Pause");
    untouched();
    s.Send(press);
    float most = 1.f;
    for (int i = 0; i < 10; ++i) {
      s.Send("step 1");
      most = std::max(most, drawnScale());
    }
    EXPECT_GT(most, 1.1f);
    json st = s.Send("state");
    EXPECT_TRUE(st["held"].is_null());
    EXPECT_EQ(st["state"], "Pause");
    s.Send("release");
    s.Send("wait 0.5");
    st = s.Send("state");
    EXPECT_EQ(st["state"], "Start");
    EXPECT_TRUE(st["scale"]["props"].empty());
    EXPECT_EQ(drawnScale(), 1.f);
  }
}

// A level set up anew (next, retry, replay) is replaced behind the cover:
// it rises over the tap's wait, stands full when the level changes, and has
// cleared 0.35 s later; the cover object itself stays inactive (it takes no
// touch and `inspect` sees it so), and nothing covers the view otherwise.
TEST(FeelLayer, ALevelSetUpAnewIsReplacedBehindTheCover) {
  const test::ScratchDir scratch("cover");
  const std::filesystem::path dir = scratch.path();
  const struct {
    const char* name;
    std::function<std::string(Session&)> reach;  // plays up to the tap; answers the button
  } cases[] = {
      {"next",
       [](Session& s) {
         const json state = s.Send("state");
         for (const json& move : state["level"]["solution"])
           s.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
         s.Send("wait 2");
         EXPECT_EQ(s.Send("state")["views"]["win"], true);
         return std::string("btn_NextLevel");
       }},
      {"retry",
       [](Session& s) {
         const json state = s.Send("state");
         for (const json& p : state["props"]) s.Send("drag " + p["path"].get<std::string>() + " scale");
         s.Send("wait 2.5");
         EXPECT_EQ(s.Send("state")["views"]["fail"], true);
         return std::string("btn_Replays0");
       }},
      {"replay", [](Session&) { return std::string("MainPanel/btn_Replay"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s((dir / c.name).string(), true, "level03.json");
    ASSERT_TRUE(s.booted());
    const std::vector<CutCover*> covers = s.world().FindAll<CutCover>();
    ASSERT_EQ(covers.size(), 1u);
    Object* cover = covers[0]->cover.get();
    ASSERT_TRUE(cover);
    float most = 0.f;
    for (const char* line :
         {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.5", "tap MainPanel/btn_ClickStart"}) {
      s.Send(line);
      most = std::max(most, DrawnActive(*cover) ? DrawnAlpha(*cover) : 0.f);
    }
    const std::string button = c.reach(s);
    EXPECT_EQ(most, 0.f) << "covered before any set-up";

    const Map* before = MapManager::Instance(s.world())->currentMap.get();
    s.Send("tap " + button);
    float atCut = -1.f;
    float last = 0.f;
    for (int frame = 0; frame < 40 && atCut < 0.f; ++frame) {
      const float drawn = DrawnActive(*cover) ? DrawnAlpha(*cover) : 0.f;
      if (MapManager::Instance(s.world())->currentMap.get() != before)
        atCut = drawn;
      else
        EXPECT_GE(drawn, last) << "frame " << frame;
      last = drawn;
      EXPECT_EQ(s.Send("inspect UI/CutCover")["active"], false);
      if (atCut < 0.f) s.Send("step 1");
    }
    EXPECT_GT(atCut, 0.95f) << "the level changed in sight";
    s.Send("wait 0.35");
    EXPECT_FALSE(DrawnActive(*cover) && DrawnAlpha(*cover) > 0.f) << "the cover stays up";
  }
}

// The mean brightness of a screenshot, 0 to 255; -1 when it cannot be read.
double Brightness(const std::string& png) {
  const test::Picture p = test::LoadPicture(png);
  if (p.rgba.empty()) return -1.0;
  double sum = 0.0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const glm::ivec3 c = p.At(x, y);
      sum += c.r + c.g + c.b;
    }
  return sum / (3.0 * double(p.w) * double(p.h));
}

// The tapped tap-to-start overlay is hidden at once (touches, `inspect` and
// `state` see it gone the same frame) while its tint and prompt are drawn
// fading out: still partly there a few frames on, gone by 0.3 s. Every frame
// of the fade is drawn (a window skips unchanged frames, and then waits for
// input), and the view is still again after it.
TEST(FeelLayer, TheTappedOverlayGoesAtOnceAndIsDrawnFadingOut) {
  const test::ScratchDir scratch("overlay");
  const std::filesystem::path dir = scratch.path();
  {
    Session s(dir.string(), true, "level03.json", true);
    ASSERT_TRUE(s.booted());
    Renderer* drawing = s.drawing();
    if (!drawing) GTEST_SKIP() << "no EGL context here: pictures are not checked";
    // Nothing but the overlay moves: no lesson under it.
    for (Tutor* t : s.world().FindAll<Tutor>()) t->SetEnabled(false);
    auto shot = [&](const char* name) {
      const std::string file = (dir / (std::string(name) + ".png")).string();
      s.Send("screenshot " + file);
      return Brightness(file);
    };
    s.Send("wait 3.1");
    s.Send("tap StartPanel/btn_ClickStart");
    s.Send("wait 3");
    ASSERT_EQ(s.Send("inspect MainPanel/btn_ClickStart")["active"], true);
    s.Send("step 5");
    ASSERT_FALSE(drawing->drewLastFrame()) << "the view under the overlay should be still";
    const double covered = shot("covered");

    s.Send("tap MainPanel/btn_ClickStart");
    EXPECT_EQ(s.Send("inspect MainPanel/btn_ClickStart")["active"], false);
    EXPECT_EQ(s.Send("state")["state"], "Start");
    std::vector<bool> drew{drawing->drewLastFrame()};
    for (int i = 0; i < 2; ++i) {
      s.Send("step 1");
      drew.push_back(drawing->drewLastFrame());
    }
    const double fading = shot("fading");
    for (int i = 3; i < 30; ++i) {
      s.Send("step 1");
      drew.push_back(drawing->drewLastFrame());
    }
    const double clear = shot("clear");
    s.Send("wait 0.5");
    EXPECT_EQ(shot("later"), clear) << "the fade is over by 0.3 s";

    ASSERT_GT(covered, 0.0);
    ASSERT_GT(clear - covered, 5.0) << "the overlay's tint darkens the view";
    const double left = (clear - fading) / (clear - covered);
    EXPECT_GT(left, 0.3) << "three frames on, the tint is still mostly drawn";
    EXPECT_LT(left, 0.95) << "three frames on, the tint is already fading";
    const auto still = std::find(drew.begin(), drew.end(), false);
    EXPECT_GE(still - drew.begin(), 19) << "a frame of the fade was skipped";
    EXPECT_TRUE(std::all_of(still, drew.end(), [](bool d) { return !d; })) << "still after the fade";
  }
}

// The level's props that the presentation walks several times a frame are
// found once and kept while the scene keeps its shape: whatever is made,
// destroyed, moved into or out of the level, given a prop or made the current
// level, the next walk sees the level as it is, in scene order.
TEST(FeelLayer, TheLevelsPropsFollowEveryChangeOfTheScene) {
  PlayScene s;
  Object& level = s.map->object();
  const auto seen = [&] {
    std::vector<std::string> names;
    present::ForEachLevelProp(s.world, [&](Prop& p) { names.push_back(p.object().name); });
    return names;
  };
  using Names = std::vector<std::string>;
  Prop& a = s.AddProp("A", Vec3(2.f, 5.f, 20.f), 10);
  Prop& b = s.AddProp("B", Vec3(3.f, 5.f, 20.f), 10);
  EXPECT_EQ(seen(), Names{}) << "props outside the level";
  a.object().SetParent(&level);
  b.object().SetParent(&level);
  EXPECT_EQ(seen(), (Names{"A", "B"}));
  s.world.Instantiate(a.object(), &b.object()).name = "A copy";
  EXPECT_EQ(seen(), (Names{"A", "B", "A copy"})) << "a copy made under a prop";
  b.object().SetActive(false);
  EXPECT_EQ(seen(), (Names{"A", "B", "A copy"})) << "inactive props are walked too";
  Object& plain = s.world.CreateObject("Plain", &level);
  EXPECT_EQ(seen(), (Names{"A", "B", "A copy"})) << "an object without a prop";
  plain.Add<Prop>();
  EXPECT_EQ(seen(), (Names{"A", "B", "A copy", "Plain"})) << "a prop added to an object";
  a.object().SetParent(nullptr);
  EXPECT_EQ(seen(), (Names{"B", "A copy", "Plain"})) << "moved out of the level";
  s.world.Destroy(b.object());
  s.world.Frame(0.01);
  EXPECT_EQ(seen(), (Names{"Plain"})) << "destroyed with what it held";
  Object& other = s.world.CreateObject("Other level");
  Map& next = other.Add<Map>();
  s.AddProp("C", Vec3(4.f, 5.f, 20.f), 10).object().SetParent(&other);
  seen();
  s.maps->currentMap = &next;
  EXPECT_EQ(seen(), (Names{"C"})) << "another level made current";
}

}  // namespace
}  // namespace tare
