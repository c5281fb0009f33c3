#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Recorder;
using test::Step;

// Runs a callback when its object gets a contact.
class OnTouch : public Component {
  TARE_COMPONENT(OnTouch)
  std::function<void(Object&)> fn;
  void OnContact(Object& other) override {
    if (fn) fn(other);
  }
};

// Boxes of size 1 on their own objects, each with a Recorder labelled with
// the object's name; Contacts() returns (and clears) the contact lines logged.
class Triggers : public ::testing::Test {
 protected:
  Object& Box(const std::string& name, Vec3 position, bool trigger) {
    Object& o = w.CreateObject(name);
    o.transform().SetLocalPosition(position);
    o.Add<BoxCollider>().isTrigger = trigger;
    Recorder& r = o.Add<Recorder>();
    r.log = &log;
    r.label = name;
    return o;
  }
  std::vector<std::string> Contacts() {
    std::vector<std::string> out;
    for (const std::string& line : log)
      if (line.find(":contact:") != std::string::npos) out.push_back(line);
    log.clear();
    return out;
  }
  using Lines = std::vector<std::string>;

  World w;
  std::vector<std::string> log;
};

TEST_F(Triggers, ReportOnceOnFirstTouchOnBothObjectsAndAgainAfterSeparation) {
  Box("T", {0, 0, 0}, true);
  Object& b = Box("B", {5, 0, 0}, false);
  Step(w);
  EXPECT_EQ(Contacts(), Lines{});

  b.transform().SetLocalPosition({0.9f, 0, 0});
  Step(w);
  EXPECT_EQ(Contacts(), (Lines{"T:contact:B", "B:contact:T"}));
  EXPECT_EQ(w.physics().activePairs(), 1u);

  Step(w, 3);
  EXPECT_EQ(Contacts(), Lines{}) << "still overlapping is not a new contact";

  b.transform().SetLocalPosition({3, 0, 0});
  Step(w);
  EXPECT_EQ(w.physics().activePairs(), 0u);
  b.transform().SetLocalPosition({0.5f, 0, 0});
  Step(w);
  EXPECT_EQ(Contacts(), (Lines{"T:contact:B", "B:contact:T"}));
}

// Each way of ending a pair while the boxes keep overlapping, then undoing it:
// the next step with the pair whole again is a new contact.
TEST_F(Triggers, PairEndsWhileHiddenOrDisabledAndTouchingAgainIsNewContact) {
  struct Case {
    const char* name;
    std::function<void(Object& t, Object& b, bool on)> toggle;
  };
  const Case cases[] = {
      {"collider disabled", [](Object&, Object& b, bool on) { b.Get<BoxCollider>()->SetEnabled(on); }},
      {"trigger disabled", [](Object& t, Object&, bool on) { t.Get<BoxCollider>()->SetEnabled(on); }},
      {"object hidden", [](Object&, Object& b, bool on) { b.SetActive(on); }},
      {"trigger object hidden", [](Object& t, Object&, bool on) { t.SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Object& t = Box("T", {0, 0, 0}, true);
    Object& b = Box("B", {0.5f, 0, 0}, false);
    Step(w);
    EXPECT_EQ(Contacts(), (Lines{"T:contact:B", "B:contact:T"}));
    c.toggle(t, b, false);
    Step(w);
    EXPECT_EQ(w.physics().activePairs(), 0u);
    EXPECT_EQ(Contacts(), Lines{});
    c.toggle(t, b, true);
    Step(w);
    EXPECT_EQ(Contacts(), (Lines{"T:contact:B", "B:contact:T"}));
    w.Destroy(t);
    w.Destroy(b);
    Step(w);
    EXPECT_EQ(w.physics().colliders().size(), 0u) << "destroyed colliders unregister";
    EXPECT_EQ(w.physics().activePairs(), 0u);
  }
}

TEST_F(Triggers, NoContactWithoutATriggerOrWithAnInactivePart) {
  struct Case {
    const char* name;
    bool aTrigger, bTrigger;
    std::function<void(Object& a, Object& b)> setup;
  };
  const Case cases[] = {
      {"both solid", false, false, nullptr},
      {"trigger object inactive", true, false, [](Object& a, Object&) { a.SetActive(false); }},
      {"other object inactive", true, false, [](Object&, Object& b) { b.SetActive(false); }},
      {"parent inactive", true, true,
       [this](Object&, Object& b) {
         Object& p = w.CreateObject("P");
         b.SetParent(&p);
         p.SetActive(false);
       }},
      {"collider disabled", true, true, [](Object&, Object& b) { b.Get<BoxCollider>()->SetEnabled(false); }},
      {"other object being destroyed", true, true, [this](Object&, Object& b) { w.Destroy(b); }},
      {"two boxes of one object", true, true,
       [this](Object& a, Object& b) {
         w.Destroy(b);
         a.Add<BoxCollider>().center = {0.5f, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& a = Box("A", {0, 0, 0}, c.aTrigger);
    Object& b = Box("B", {0.5f, 0, 0}, c.bTrigger);
    if (c.setup) c.setup(a, b);
    Step(w, 2);
    EXPECT_EQ(Contacts(), Lines{});
    EXPECT_EQ(w.physics().activePairs(), 0u);
    for (Object* root : std::vector<Object*>(w.roots())) w.Destroy(*root);
    Step(w);
  }
}

// A box whose pose is not finite touches nothing and is hit by no ray: with
// NaN every separating-axis comparison is false, which read as an overlap.
TEST_F(Triggers, ANonFiniteBoxHasNoContactAndNoRayHit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::function<void(Object&)> spoil;
  } cases[] = {
      {"NaN position", [nan](Object& o) { o.transform().SetLocalPosition({nan, nan, nan}); }},
      {"infinite position", [inf](Object& o) { o.transform().SetLocalPosition({inf, 0, 0}); }},
      {"NaN scale", [nan](Object& o) { o.transform().SetLocalScale({1, nan, 1}); }},
      {"infinite size", [inf](Object& o) { o.Get<BoxCollider>()->size = {inf, 1, 1}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Object& t = Box("T", {0, 0, 0}, true);
    Object& b = Box("B", {5, 0, 0}, true);
    c.spoil(b);
    Step(w);
    EXPECT_EQ(Contacts(), Lines{});
    EXPECT_EQ(w.physics().activePairs(), 0u);
    const auto hit = w.physics().Raycast({Vec3(-10, 0, 0), Vec3(1, 0, 0)}, 100, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &t);
    const auto stray = w.physics().Raycast({Vec3(0, 50, 0), Vec3(0, 1, 0)}, 100, ~0u);
    EXPECT_FALSE(stray) << "a ray away from the good box hit something";
    w.Destroy(t);
    w.Destroy(b);
    Step(w);
  }
  const auto nanRay = w.physics().Raycast({Vec3(nan, 0, 0), Vec3(1, 0, 0)}, 100, ~0u);
  EXPECT_FALSE(nanRay);
}

TEST_F(Triggers, DeliveryFollowsRegistrationOrderAndComesAfterThePass) {
  Box("T", {0, 0, 0}, true);
  Object& b = Box("B", {0.5f, 0, 0}, false);
  Object& c = Box("C", {-0.5f, 0, 0}, false);
  Object& d = Box("D", {9, 0, 0}, false);
  // B's handler moves C away and D onto the trigger: this step's contacts
  // were gathered before, so C still gets its contact and D does not yet.
  b.Add<OnTouch>().fn = [&](Object&) {
    c.transform().SetLocalPosition({9, 9, 9});
    d.transform().SetLocalPosition({0, 0.5f, 0});
  };
  Step(w);
  EXPECT_EQ(Contacts(), (Lines{"T:contact:B", "B:contact:T", "T:contact:C", "C:contact:T"}));
  Step(w);
  EXPECT_EQ(Contacts(), (Lines{"T:contact:D", "D:contact:T"}));
  EXPECT_EQ(w.physics().activePairs(), 2u);  // T-B and T-D
}

// The broad phase must find exactly the contacts that testing every pair
// finds, in the same order: random turned, scaled boxes spread along either
// axis of the table (so the sweep runs along x and along z), some triggers,
// some sharing an object, moved between steps.
TEST_F(Triggers, ContactsAreThoseOfTestingEveryPairInRegistrationOrder) {
  uint32_t seed = 12345;
  auto random = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (const Vec3 spread : {Vec3(12, 2, 3), Vec3(3, 2, 12)}) {
    World world;
    std::vector<Object*> objects;
    std::vector<BoxCollider*> colliders;
    for (int i = 0; i < 60; ++i) {
      Object& o = i % 7 == 6 ? *objects.back() : world.CreateObject("O" + std::to_string(i));
      if (i % 7 != 6) objects.push_back(&o);
      BoxCollider& c = o.Add<BoxCollider>();
      c.isTrigger = random() < 0.4f;
      c.size = Vec3(0.3f + random(), 0.3f + random(), 0.3f + random());
      c.center = Vec3(random(), 0, random()) * 0.3f;
      colliders.push_back(&c);
    }
    std::vector<std::string> told;
    for (Object* o : objects)
      o->Add<OnTouch>().fn = [&told, o](Object& other) { told.push_back(o->name + ":" + other.name); };
    std::vector<std::pair<const BoxCollider*, const BoxCollider*>> before;
    for (int step = 0; step < 20; ++step) {
      for (Object* o : objects) {
        o->transform().SetLocalPosition(Vec3(random(), random(), random()) * spread);
        o->transform().SetLocalEulerAngles(Vec3(random(), random(), random()) * 90.f);
        o->transform().SetLocalScale(Vec3(0.5f + random()));
      }
      std::vector<std::pair<const BoxCollider*, const BoxCollider*>> expected;
      for (size_t i = 0; i < colliders.size(); ++i)
        for (size_t j = i + 1; j < colliders.size(); ++j) {
          const BoxCollider& a = *colliders[i];
          const BoxCollider& b = *colliders[j];
          if ((a.isTrigger || b.isTrigger) && &a.object() != &b.object() && Overlaps(WorldBox(a), WorldBox(b)))
            expected.emplace_back(&a, &b);
        }
      std::vector<std::string> began;
      for (const auto& [a, b] : expected)
        if (std::find(before.begin(), before.end(), std::make_pair(a, b)) == before.end()) {
          began.push_back(a->object().name + ":" + b->object().name);
          began.push_back(b->object().name + ":" + a->object().name);
        }
      told.clear();
      world.Frame(0.01);
      EXPECT_EQ(world.physics().activePairs(), expected.size()) << "step " << step;
      EXPECT_EQ(told, began) << "step " << step;
      before = expected;
    }
  }
}

TEST_F(Triggers, HandlersMayHideDisableOrDestroyWhatIsStillToBeTold) {
  Object& t = w.CreateObject("T");
  t.Add<BoxCollider>().isTrigger = true;
  Object& b = Box("B", {0.5f, 0, 0}, false);
  Object& c = Box("C", {-0.5f, 0, 0}, false);
  Object& d = Box("D", {0, 0.5f, 0}, false);
  // Told of B, T's first component hides B (so B is not told) and disables
  // C's collider (so the T-C pair is not delivered at all). Told of D, it
  // destroys D and hides T: neither D nor T's second component is told.
  t.Add<OnTouch>().fn = [&](Object& other) {
    if (&other == &b) {
      b.SetActive(false);
      c.Get<BoxCollider>()->SetEnabled(false);
    }
    if (&other == &d) {
      w.Destroy(d);
      t.SetActive(false);
    }
  };
  Recorder& r = t.Add<Recorder>();
  r.log = &log;
  r.label = "T";
  Step(w);
  EXPECT_EQ(Contacts(), (Lines{"T:contact:B"}));
  EXPECT_FALSE(t.activeSelf()) << "the T-D pair was delivered";
  EXPECT_EQ(w.physics().colliders().size(), 3u);  // D's collider left with D
  Step(w);
  EXPECT_EQ(Contacts(), Lines{});
  EXPECT_EQ(w.physics().activePairs(), 0u);
}

// ---------------------------------------------------------------- box tests

OrientedBox MakeBox(Vec3 center, Vec3 eulerDeg, Vec3 size) {
  const glm::mat3 m = glm::mat3_cast(QuatFromEuler(eulerDeg));
  OrientedBox box;
  box.center = center;
  for (int i = 0; i < 3; ++i) box.axes[i] = m[i];
  box.halfExtents = size * 0.5f;
  return box;
}

TEST(OrientedBoxes, OverlapByTheSeparatingAxisTest) {
  struct Case {
    const char* name;
    OrientedBox a, b;
    bool overlap;
  };
  const Vec3 unit(1.f), none(0.f);
  const Case cases[] = {
      {"apart on x", MakeBox(none, none, unit), MakeBox({1.1f, 0, 0}, none, unit), false},
      {"close on x", MakeBox(none, none, unit), MakeBox({0.9f, 0, 0}, none, unit), true},
      {"touching faces", MakeBox(none, none, unit), MakeBox({1, 0, 0}, none, unit), true},
      // A 45-degree corner reaches 0.707 towards the other box.
      {"rotated corner in", MakeBox(none, none, unit), MakeBox({1.15f, 0, 0}, {0, 45, 0}, unit), true},
      {"rotated corner out", MakeBox(none, none, unit), MakeBox({1.25f, 0, 0}, {0, 45, 0}, unit), false},
      // Inside each other's world bounds, apart across the plank's side.
      {"beside a diagonal plank", MakeBox(none, {0, 45, 0}, {4, 0.2f, 0.2f}), MakeBox({1, 0, 1}, none, Vec3(0.2f)),
       false},
      {"on a diagonal plank", MakeBox(none, {0, 45, 0}, {4, 0.2f, 0.2f}), MakeBox({1, 0, -1}, none, Vec3(0.2f)),
       true},
      // Beside the thin side of a plank tilted on every axis: only the
      // plank's own face axis separates these.
      {"beside a tilted plank", MakeBox({0.023f, 0.203f, 0.144f}, none, Vec3(0.2f)),
       MakeBox(none, {30, 45, 20}, {4, 0.2f, 0.2f}), false},
      {"against a tilted plank", MakeBox({0.014f, 0.122f, 0.086f}, none, Vec3(0.2f)),
       MakeBox(none, {30, 45, 20}, {4, 0.2f, 0.2f}), true},
      // Crossed edges: only the edge-edge axis (x) separates these.
      {"crossed edges apart", MakeBox(none, {0, 0, 45}, unit), MakeBox({1.464f, 0, 0}, {0, 45, 0}, unit), false},
      {"crossed edges through", MakeBox(none, {0, 0, 45}, unit), MakeBox({1.36f, 0, 0}, {0, 45, 0}, unit), true},
      {"tiny inside large", MakeBox(none, {10, 20, 30}, Vec3(10)), MakeBox({1, 1, 1}, {5, 5, 5}, Vec3(0.01f)), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

TEST(OrientedBoxes, WorldBoxScalesAndTurnsTheLocalBox) {
  World w;
  Object& parent = w.CreateObject("P");
  parent.transform().SetLocalScale(Vec3(2));
  parent.transform().SetLocalPosition({1, 1, 1});
  Object& o = w.CreateObject("O", &parent);
  o.transform().SetLocalEulerAngles({0, 90, 0});  // +X turns to -Z
  BoxCollider& c = o.Add<BoxCollider>();
  c.center = {1, 0, 0};
  c.size = {1, 2, 3};
  const OrientedBox box = WorldBox(c);
  EXPECT_NEAR(glm::length(box.center - Vec3(1, 1, -1)), 0, 1e-5);
  EXPECT_NEAR(glm::length(c.worldCenter() - Vec3(1, 1, -1)), 0, 1e-5);
  EXPECT_NEAR(glm::length(box.halfExtents - Vec3(1, 2, 3)), 0, 1e-5);
  EXPECT_NEAR(glm::length(box.axes[0] - Vec3(0, 0, -1)), 0, 1e-5);
}

// ---------------------------------------------------------------- ray casts

TEST(Raycast, NearestWithinDistanceAndMaskIncludingTriggers) {
  World w;
  auto box = [&](const char* name, float z, int layer, bool trigger) -> Object& {
    Object& o = w.CreateObject(name);
    o.layer = layer;
    o.transform().SetLocalPosition({0, 0, z});
    o.Add<BoxCollider>().isTrigger = trigger;
    return o;
  };
  box("Far", 10, 0, false);
  box("Near", 5, 2, true);
  box("Disabled", 3, 0, false).Get<BoxCollider>()->SetEnabled(false);
  box("Hidden", 2, 0, false).SetActive(false);
  box("Top", 7, 31, false);
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  const uint32_t all = ~0u;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t mask;
    float maxDistance;
    const char* hit;  // null for none
    float distance;
  };
  const Case cases[] = {
      {all, inf, "Near", 4.5f},
      {all, 4.5f, "Near", 4.5f},  // the limit is inclusive
      {all, 4.4f, nullptr, 0},
      {all & ~(1u << 2), inf, "Top", 6.5f},
      {1u << 0, inf, "Far", 9.5f},
      {1u << 0, 9.f, nullptr, 0},
      {0, inf, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " max " << c.maxDistance);
    const std::optional<RayHit> hit = w.physics().Raycast(ray, c.maxDistance, c.mask);
    ASSERT_EQ(hit.has_value(), c.hit != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->collider->object().name, c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-5);
    EXPECT_NEAR(glm::length(hit->point - Vec3(0, 0, c.distance)), 0, 1e-5);
  }
}

// A pick size widens the box that ray casts test, not the one that contacts
// use: a small prop is easier to pick without touching its neighbours sooner.
TEST(Raycast, PickSizeWidensThePickBoxOnlyForRayCasts) {
  World w;
  Object& coin = w.CreateObject("Coin");
  BoxCollider& box = coin.Add<BoxCollider>();
  box.size = Vec3(0.2f, 0.2f, 0.2f);
  box.isTrigger = true;
  Object& other = w.CreateObject("Other");
  other.transform().SetLocalPosition({0.3f, 0, 0});
  other.Add<BoxCollider>().size = Vec3(0.2f);
  const Ray beside{{0.25f, 0, -5}, {0, 0, 1}};
  const Ray nearby{{0.15f, 0, -5}, {0, 0, 1}};
  EXPECT_FALSE(w.physics().Raycast(nearby, 100.f, ~0u));
  box.pickSize = Vec3(0.4f, 0.f, 0.f);  // 0 on an axis keeps the size there
  const auto hit = w.physics().Raycast(nearby, 100.f, ~0u);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), &coin);
  EXPECT_NEAR(WorldPickBox(box).halfExtents.y, 0.1f, 1e-6f);
  EXPECT_EQ(&w.physics().Raycast(beside, 100.f, ~0u)->collider->object(), &other);
  w.Frame(0.01);
  EXPECT_EQ(w.physics().activePairs(), 0u) << "the pick box must not reach the neighbour for contacts";
}

TEST(Raycast, HitsTurnedScaledBoxesAndStartsInside) {
  World w;
  Object& o = w.CreateObject("Plank");
  o.transform().SetLocalPosition({3, 0, 0});
  o.transform().SetLocalEulerAngles({0, 45, 0});
  o.transform().SetLocalScale({1, 1, 2});
  o.Add<BoxCollider>().size = {0.2f, 1, 2};  // 4 long along its turned z axis
  // Crossing the plank's middle at right angles to its long side hits at the half-thickness.
  const Vec3 across = glm::normalize(Vec3(1, 0, -1));
  const Vec3 along = glm::normalize(Vec3(1, 0, 1));
  // Parallel to the long side, 0.3 off it: inside the plank's world bounds, but a miss.
  const auto miss = w.physics().Raycast({Vec3(3, 0, 0) + across * 0.3f - along * 5.f, along}, 100, ~0u);
  EXPECT_FALSE(miss.has_value());
  const auto hit = w.physics().Raycast({Vec3(3, 0, 0) - across * 5.f, across}, 100, ~0u);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.9f, 1e-4);
  // A non-unit direction still measures world distance.
  const auto scaled = w.physics().Raycast({Vec3(3, 0, 0) - across * 5.f, across * 3.f}, 100, ~0u);
  ASSERT_TRUE(scaled.has_value());
  EXPECT_NEAR(scaled->distance, 4.9f, 1e-4);
  const auto inside = w.physics().Raycast({{3, 0, 0}, {0, 1, 0}}, 100, ~0u);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->distance, 0.f);
  EXPECT_FALSE(w.physics().Raycast({{3, 5, 0}, {0, 1, 0}}, 100, ~0u).has_value()) << "box behind the ray";
}

}  // namespace
}  // namespace tare
