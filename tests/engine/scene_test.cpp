/*
 * Pins down the scene layer through its public calls: Euler conversion, transform hierarchies,
 * lifecycle hook order, handles, template copying and path lookup. Each test builds its own World,
 * so no state carries over between tests. The lifecycle tests attach small components that append
 * to a shared log or count frames, advance the world with Step, then compare the result with an
 * exact expected sequence. Object setup comes before activation where the hooks need a log to
 * write to.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Recorder;
using test::Step;

TEST(Euler, RoundTripsThroughTheFixedConvention) {
  // The cases mix plain angles with a pitch just below zero (350), a pitch close to the 90 degree
  // pole (89), and yaw and roll beyond 180.
  const Vec3 cases[] = {{0, 0, 0}, {48, 0, 0}, {10, 20, 30}, {350, 90.5f, 1}, {30, 200, 300}, {89, 45, 10}};
  for (Vec3 c : cases) {
    const Vec3 back = EulerFromQuat(QuatFromEuler(c));
    // Different Euler triples can describe one rotation, so the comparison is made on quaternions.
    // A quaternion and its negation also rotate alike, hence the absolute value of the dot
    // product.
    const Quat a = QuatFromEuler(c), b = QuatFromEuler(back);
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.f, 1e-5f) << c.x << "," << c.y << "," << c.z;
    for (int i = 0; i < 3; ++i) {
      // Returned angles lie in the half-open range from 0 to 360: a pitch of -10 has to come back
      // as 350, and a full turn as 0.
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
  }
  // Plain angles come back as themselves.
  const Vec3 back = EulerFromQuat(QuatFromEuler({10, 20, 30}));
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 20, 1e-3);
  EXPECT_NEAR(back.z, 30, 1e-3);
}

TEST(Euler, AppliesZThenXThenY) {
  // (90, 90, 0): x tips forward to down, then y turns it; a pure yaw of 90
  // turns forward (+Z) to +X; a pitch of 90 turns forward to -Y.
  EXPECT_NEAR(glm::length(QuatFromEuler({0, 90, 0}) * Vec3(0, 0, 1) - Vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::length(QuatFromEuler({90, 0, 0}) * Vec3(0, 0, 1) - Vec3(0, -1, 0)), 0, 1e-5);
  const Quat q = QuatFromEuler({30, 40, 50});
  // The rightmost factor acts first, so this product rolls by 50, then pitches by 30, then yaws by
  // 40.
  const Quat manual = QuatAngleAxis(40, {0, 1, 0}) * QuatAngleAxis(30, {1, 0, 0}) * QuatAngleAxis(50, {0, 0, 1});
  EXPECT_NEAR(std::fabs(glm::dot(q, manual)), 1.f, 1e-6f);
}

TEST(Transform, WorldAndLocalPoseThroughParents) {
  World w;
  Object& parent = w.CreateObject("P");
  Object& child = w.CreateObject("C", &parent);
  parent.transform().SetLocalPosition({1, 2, 3});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale(Vec3(2));
  child.transform().SetLocalPosition({0, 0, 1});
  // The parent's scale turns (0,0,1) into (0,0,2), its yaw turns that into (2,0,0), and its
  // position brings it to (3,2,3).
  EXPECT_NEAR(glm::length(child.transform().position() - Vec3(3, 2, 3)), 0, 1e-5);
  // Setting a world position must undo the parent's pose. The offset (4,3,2) is yawed back and
  // halved, giving a local position of (-1,1.5,2).
  child.transform().SetPosition({5, 5, 5});
  EXPECT_NEAR(glm::length(child.transform().position() - Vec3(5, 5, 5)), 0, 1e-5);
  child.transform().SetRotation(QuatFromEuler({10, 0, 0}));
  EXPECT_NEAR(std::fabs(glm::dot(child.transform().rotation(), QuatFromEuler({10, 0, 0}))), 1, 1e-6);
  // Re-parenting keeps the world pose, the size included.
  child.SetParent(nullptr);
  EXPECT_NEAR(glm::length(child.transform().position() - Vec3(5, 5, 5)), 0, 1e-5);
  EXPECT_NEAR(glm::length(child.transform().lossyScale() - Vec3(2)), 0, 1e-5);
  EXPECT_EQ(w.roots().size(), 2u);
  EXPECT_NEAR(glm::length(parent.transform().forward() - Vec3(1, 0, 0)), 0, 1e-5);
  Object& frame = w.CreateObject("F");
  // With unequal axis scales, no single factor can preserve the child's size; the compensation has
  // to differ per axis.
  frame.transform().SetLocalScale({0.2f, 0.5f, 4.f});
  child.SetParent(&frame);
  EXPECT_NEAR(glm::length(child.transform().lossyScale() - Vec3(2)), 0, 1e-5);
  EXPECT_NEAR(glm::length(child.transform().position() - Vec3(5, 5, 5)), 0, 1e-4);
}

TEST(Transform, RotateAndRotateAround) {
  World w;
  Object& o = w.CreateObject("O");
  o.transform().Rotate({0, 90, 0});
  EXPECT_NEAR(glm::length(o.transform().forward() - Vec3(1, 0, 0)), 0, 1e-5);
  o.transform().SetPosition({1, 0, 0});
  o.transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  // A yaw of 90 carries +X to -Z, so the point circles the origin at radius 1.
  EXPECT_NEAR(glm::length(o.transform().position() - Vec3(0, 0, -1)), 0, 1e-5);
}

// Counts its per-frame calls, which shows whether an object is being run, and doubles as a
// component for handles to point at.
class Counter : public Component {
  TARE_COMPONENT(Counter)
  int frames = 0;
  void OnFrame() override { ++frames; }
};

struct Phases : Component {
  TARE_COMPONENT(Phases)
  std::vector<std::string>* log = nullptr;
  void OnFirstFrame() override {
    // Both markers are queued in the first frame but show up in the log of the second, even with a
    // zero delay.
    CallLater(0.0, [this] { log->push_back("call"); });
    world().tweens().Float(object(), [] { return 0.f; }, [this](float) { log->push_back("tween"); }, 1.f, 0.f);
  }
};

TEST(Lifecycle, HooksRunInTheFixedFrameOrder) {
  World w;
  std::vector<std::string> log;
  Object& a = w.CreateObject("A");
  Object& b = w.CreateObject("B");
  Object& d = w.CreateObject("D");
  // Inactive objects hold back their create and enable hooks, leaving time to set the log and
  // label those hooks use.
  a.SetActive(false);
  d.SetActive(false);
  auto& ra = a.Add<Recorder>();
  ra.log = &log;
  ra.label = "A";
  auto& rd = d.Add<Recorder>();
  rd.log = &log;
  rd.label = "D";
  auto& ca = a.Add<BoxCollider>();
  ca.isTrigger = true;
  b.Add<BoxCollider>();
  // Five units apart, the colliders don't touch in frame 1. Moving this one to the origin later
  // produces the contact in frame 2.
  b.transform().SetPosition({5, 0, 0});
  // Phase markers: a delayed call (phase 5), a tween (phase 6).
  a.Add<Phases>().log = &log;
  a.SetActive(true);
  d.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"A:create", "A:enable", "D:create", "D:enable"}));
  log.clear();
  Step(w);  // frame 1: first-frame steps, then per-frame, late.
  EXPECT_EQ(log, (std::vector<std::string>{"A:first", "D:first", "A:frame", "D:frame", "A:late", "D:late"}));
  log.clear();
  b.transform().SetPosition({0, 0, 0});
  // Destruction is deferred, so D still gets its frame and late hooks before disable and destroy.
  w.Destroy(d);
  Step(w);  // frame 2: frame, contact, call, tween, late, destroy.
  EXPECT_EQ(log, (std::vector<std::string>{"A:frame", "D:frame", "A:contact:B", "call", "tween", "A:late",
                                           "D:late", "D:disable", "D:destroy"}));
}

TEST(Lifecycle, FirstFrameWaitsForActivationAndRunsInCreationOrder) {
  World w;
  std::vector<std::string> log;
  Object& hidden = w.CreateObject("H");
  hidden.SetActive(false);
  auto& rh = hidden.Add<Recorder>();
  rh.log = &log;
  rh.label = "H";
  Object& shown = w.CreateObject("S");
  shown.SetActive(false);
  auto& rs = shown.Add<Recorder>();
  rs.log = &log;
  rs.label = "S";
  shown.SetActive(true);
  Step(w);
  EXPECT_EQ(log, (std::vector<std::string>{"S:create", "S:enable", "S:first", "S:frame", "S:late"}));
  log.clear();
  hidden.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"H:create", "H:enable"}));
  log.clear();
  Step(w);
  // H was made before S but activated after it, and its per-frame hooks follow S's: the order is
  // that of the create hooks, not of the CreateObject calls. H's first-frame hook still precedes
  // every per-frame hook.
  EXPECT_EQ(log, (std::vector<std::string>{"H:first", "S:frame", "H:frame", "S:late", "H:late"}));
  log.clear();
  rh.SetEnabled(false);
  Step(w);
  // Disabling the component stops its frame and late hooks without destroying it.
  EXPECT_EQ(log, (std::vector<std::string>{"H:disable", "S:frame", "S:late"}));
}

struct Spawner : Component {
  TARE_COMPONENT(Spawner)
  Counter* spawned = nullptr;
  void OnFrame() override {
    // The guard limits this to one spawn, made while the per-frame steps are still running.
    if (!spawned) spawned = &world().CreateObject("New").Add<Counter>();
  }
};

TEST(Lifecycle, ComponentsCreatedDuringAFrameStartOnTheNext) {
  World w;
  auto& s = w.CreateObject("S").Add<Spawner>();
  Step(w);  // frame 1 spawns during per-frame steps
  ASSERT_TRUE(s.spawned);
  EXPECT_EQ(s.spawned->frames, 0);
  Step(w);
  EXPECT_EQ(s.spawned->frames, 1);
}

TEST(Handles, ReadEmptyOnceTheTargetIsDestroyed) {
  World w;
  Object& o = w.CreateObject("O");
  Counter& c = o.Add<Counter>();
  Ref<Counter> ref(&c);
  ObjRef oref(o);
  ASSERT_EQ(ref.get(), &c);
  w.Destroy(o);
  EXPECT_TRUE(ref) << "destroy is deferred to the end of the frame";
  Step(w);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
  // A new object in the same slot does not revive the old handle.
  Object& again = w.CreateObject("Again");
  again.Add<Counter>();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
}

class Holder : public Component {
  TARE_COMPONENT(Holder)
  Ref<Counter> inside;
  Ref<Counter> outside;
  ObjRef child;
  std::vector<Ref<Counter>> list;
  int32_t value = 0;
  // Names each data field for the visitor, covering component handles, an object handle, a list of
  // handles and a plain value.
  void Declare(Fields& f) override {
    f("inside", inside);
    f("outside", outside);
    f("child", child);
    f("list", list);
    f("value", value);
  }
};

TEST(Instantiate, RemapsInternalReferencesAndKeepsExternalOnes) {
  World w;
  Counter& external = w.CreateObject("External").Add<Counter>();
  Object& tpl = w.CreateTemplate("Level");
  Object& tplChild = w.CreateTemplate("Child", &tpl);
  Counter& tplCounter = tplChild.Add<Counter>();
  Holder& h = tpl.Add<Holder>();
  h.inside = &tplCounter;
  h.outside = &external;
  h.child = tplChild;
  // One list holds both an internal and an external target, so remapping has to be decided per
  // element.
  h.list = {&tplCounter, &external};
  h.value = 7;
  tplChild.transform().SetLocalPosition({1, 2, 3});

  EXPECT_EQ(tplCounter.frames, 0);
  Object& copy = w.Instantiate(tpl);
  Step(w);
  EXPECT_EQ(tplCounter.frames, 0) << "templates never run";
  Holder* ch = copy.Get<Holder>();
  ASSERT_TRUE(ch);
  Object* copyChild = copy.FindChild("Child");
  ASSERT_TRUE(copyChild);
  EXPECT_EQ(ch->inside.get(), copyChild->Get<Counter>());
  EXPECT_EQ(ch->outside.get(), &external);
  EXPECT_EQ(ch->child.get(), copyChild);
  EXPECT_EQ(ch->list[0].get(), copyChild->Get<Counter>());
  EXPECT_EQ(ch->list[1].get(), &external);
  EXPECT_EQ(ch->value, 7);
  EXPECT_EQ(copyChild->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copyChild->Get<Counter>()->frames, 1);
  // The two roots are External and the copy; the template is not counted among them.
  EXPECT_EQ(w.roots().size(), 2u);
}

TEST(Paths, DuplicateSiblingsGetNumberedAndFindResolvesSuffixes) {
  World w;
  Object& level = w.CreateObject("Level");
  w.CreateObject("CocoHalf", &level);
  Object& second = w.CreateObject("CocoHalf", &level);
  Object& ui = w.CreateObject("UI");
  Object& panel = w.CreateObject("OverPanel", &ui);
  Object& btn = w.CreateObject("btn_Replays1", &panel);
  // Numbering starts with the second duplicate, so the first keeps its bare name.
  EXPECT_EQ(second.Path(), "Level/CocoHalf#2");
  EXPECT_EQ(w.Find("Level/CocoHalf#2"), &second);
  EXPECT_EQ(w.Find("Level/CocoHalf"), level.child(0)) << "a path suffix names the first of the two";
  EXPECT_EQ(w.Find("OverPanel/btn_Replays1"), &btn);
  EXPECT_EQ(w.Find("btn_Replays1"), &btn);
  // A shortened path skips levels in between: the view holding the button.
  Object& view = w.CreateObject("overPanels1", &panel);
  Object& nested = w.CreateObject("btn_NextLevel", &view);
  EXPECT_EQ(w.Find("OverPanel/btn_NextLevel"), &nested);
  EXPECT_EQ(w.Find("UI/btn_NextLevel"), &nested);
  // Levels may be skipped, but the leading name must still be an ancestor, and this button sits
  // under UI.
  EXPECT_EQ(w.Find("Level/btn_NextLevel"), nullptr);
  bool ambiguous = false;
  // A bare name matching two objects yields null and sets the flag, unlike the parent-qualified
  // lookup above, which settles on the first.
  EXPECT_EQ(w.Find("CocoHalf", &ambiguous), nullptr);
  EXPECT_TRUE(ambiguous);
  // The flag is still true from the previous call, so this also checks that a plain miss resets
  // it.
  EXPECT_EQ(w.Find("Nothing", &ambiguous), nullptr);
  EXPECT_FALSE(ambiguous);
}

}  // namespace
}  // namespace tare
