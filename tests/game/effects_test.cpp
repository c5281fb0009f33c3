// The effect components: liquid wobble, stream growth, puddle fade, ice melt,
// self rotation and the UI colour gradient.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/effects/IceSurface.h"
#include "game/effects/Liquid.h"
#include "game/effects/RotationSelf.h"
#include "game/effects/UIColorGradient.h"
#include "game/effects/WaterFlow.h"
#include "game/effects/Waterlogging.h"
#include "tests/game/PlayFixture.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::ExpectSameRotation;
using test::ExpectVec;
using test::Step;

class EffectsTest : public ::testing::Test {
 protected:
  // An object with its own renderer, the float set, and component T.
  template <class T>
  T& WithRenderer(const char* name, const char* floatName = nullptr, float value = 0.f) {
    Object& o = world.CreateObject(name);
    MeshRenderer& r = o.Add<MeshRenderer>();
    if (floatName) r.material.SetFloat(floatName, value);
    return o.Add<T>();
  }
  static float Float(const Component& c, const char* name) {
    return c.object().Get<MeshRenderer>()->material.GetFloat(name);
  }

  World world;
};

// ---------------------------------------------------------------- Liquid

// A container still at the origin for one frame, moved 0.01 along +X in the
// next, then still: the move adds exactly -Maxwobble about X (velocity -1
// per second, clamped) without showing yet; the frame after shows it decayed
// by dt * Recovery and swung by sin(2 pi * time), time having started at 0.5.
TEST_F(EffectsTest, LiquidWobbleGrowsWithMotionAndSwingsFromHalfASecond) {
  Liquid& liquid = WithRenderer<Liquid>("Liquid", material::kLiquidHigh, 0.5f);
  Step(world);
  EXPECT_FLOAT_EQ(liquid.amplitudeX(), 0.f);
  EXPECT_FLOAT_EQ(liquid.amplitudeZ(), 0.f);

  liquid.object().transform().SetPosition(Vec3(0.01f, 0.f, 0.f));
  Step(world);
  EXPECT_NEAR(liquid.amplitudeX(), -0.03f, 1e-6f);
  EXPECT_FLOAT_EQ(Float(liquid, material::kWobbleX), 0.f);

  Step(world);
  const float amplitude = -0.03f * (1.f - 0.01f);
  EXPECT_NEAR(liquid.amplitudeX(), amplitude, 1e-6f);
  EXPECT_NEAR(Float(liquid, material::kWobbleX), amplitude * std::sin(6.2831855f * 0.53f), 1e-6f);
  EXPECT_FLOAT_EQ(Float(liquid, material::kWobbleZ), 0.f);
}

// A liquid whose prop draws no level from its weight (a vessel whose weight
// cannot change) shows its authored level; one whose prop set a level keeps it.
TEST_F(EffectsTest, LiquidShowsItsAuthoredLevelOnlyWhereNoPropSetOne) {
  Liquid& fixed = WithRenderer<Liquid>("Acid");
  fixed.level = 0.7f;
  Liquid& driven = WithRenderer<Liquid>("Water", material::kLiquidHigh, 0.f);
  driven.level = 0.7f;
  Liquid& plain = WithRenderer<Liquid>("Juice");
  Step(world);
  EXPECT_FLOAT_EQ(Float(fixed, material::kLiquidHigh), 0.7f);
  EXPECT_FLOAT_EQ(Float(driven, material::kLiquidHigh), 0.f);
  EXPECT_FALSE(plain.object().Get<MeshRenderer>()->material.floats.count(material::kLiquidHigh));
}

// Empty, the surface stays flat however the container moves and turns; the
// first frame after it fills again adds at most Maxwobble to each amplitude
// (here exactly: it moved far in +X and +Z and turned about X and Z).
TEST_F(EffectsTest, LiquidEmptyShowsNoWobbleAndRefillAddsAtMostMaxwobble) {
  Liquid& liquid = WithRenderer<Liquid>("Liquid", material::kLiquidHigh, 0.5f);
  Transform& t = liquid.object().transform();
  Step(world, 3);
  t.SetPosition(Vec3(0.f, 0.f, -0.01f));  // builds an amplitude about Z
  Step(world, 5);
  const float before = liquid.amplitudeZ();
  ASSERT_GT(std::abs(before), 0.01f);

  MeshRenderer& r = *liquid.object().Get<MeshRenderer>();
  r.material.SetFloat(material::kLiquidHigh, 0.f);
  for (int i = 1; i <= 20; ++i) {
    t.SetPosition(Vec3(3.f * i, 0.f, 2.f * i));
    t.SetEulerAngles(Vec3(7.f * i, 0.f, 11.f * i));
    Step(world);
    EXPECT_FLOAT_EQ(Float(liquid, material::kWobbleX), 0.f);
    EXPECT_FLOAT_EQ(Float(liquid, material::kWobbleZ), 0.f);
  }
  EXPECT_FLOAT_EQ(liquid.amplitudeZ(), before);  // nothing changes while empty

  r.material.SetFloat(material::kLiquidHigh, 0.4f);
  t.SetPosition(Vec3(500.f, 0.f, 500.f));
  t.SetEulerAngles(Vec3(170.f, 0.f, 170.f));
  Step(world);
  EXPECT_NEAR(liquid.amplitudeX(), 0.f - 0.03f, 1e-6f);
  EXPECT_NEAR(liquid.amplitudeZ(), before * 0.99f - 0.03f, 1e-6f);
}

// A stopped clock measures no motion instead of dividing by a zero frame time.
TEST_F(EffectsTest, LiquidStaysFiniteWhileTheClockIsStopped) {
  Liquid& liquid = WithRenderer<Liquid>("Liquid", material::kLiquidHigh, 0.5f);
  Step(world);
  world.clock().timeScale = 0.f;
  liquid.object().transform().SetPosition(Vec3(1.f, 0.f, 0.f));
  Step(world, 2);
  world.clock().timeScale = 1.f;
  Step(world, 2);
  EXPECT_TRUE(std::isfinite(liquid.amplitudeX()));
  EXPECT_TRUE(std::isfinite(Float(liquid, material::kWobbleX)));
}

// ---------------------------------------------------------------- WaterFlow

// Each showing grows the stream from 0 to its height in 0.3 s (out-quad:
// three quarters at half time), also when it is shown again mid-growth.
TEST_F(EffectsTest, StreamGrowsFromZeroAtEveryShowing) {
  Object& o = world.CreateObject("Stream");
  o.SetActive(false);
  o.Add<MeshRenderer>();
  WaterFlow& flow = o.Add<WaterFlow>();
  flow.height = 2.f;
  Step(world);

  for (int gap : {40, 10}) {  // hidden after full growth, then mid-growth
    SCOPED_TRACE(gap);
    o.SetActive(true);
    EXPECT_FLOAT_EQ(flow.currentHeight(), 0.f);
    EXPECT_FLOAT_EQ(Float(flow, material::kHigh), 0.f);
    Step(world, 15);
    EXPECT_NEAR(flow.currentHeight(), 1.5f, 1e-4f);
    Step(world, 15);
    EXPECT_NEAR(flow.currentHeight(), 2.f, 1e-6f);
    Step(world);
    EXPECT_NEAR(Float(flow, material::kHigh), 2.f, 1e-6f);  // written each frame
    o.SetActive(false);
    Step(world, gap);
    if (gap == 10) {
      // Shown for 10 frames only, then at once again: it grows from 0 anew.
      o.SetActive(true);
      Step(world, 10);
      o.SetActive(false);
      o.SetActive(true);
      Step(world, 15);
      EXPECT_NEAR(flow.currentHeight(), 1.5f, 1e-4f);
    }
  }
}

// ---------------------------------------------------------------- Waterlogging

// Hide() fades the wetness linearly to 0 in 2 s and keeps writing it; a
// puddle already at 0 stays at 0.
TEST_F(EffectsTest, PuddleFadesLinearlyToZeroInTwoSeconds) {
  for (float wet : {0.8f, 0.f}) {
    SCOPED_TRACE(wet);
    World w;
    Object& o = w.CreateObject("Waterlogging");
    o.Add<MeshRenderer>().material.SetFloat(material::kIsWet, wet);
    Waterlogging& puddle = o.Add<Waterlogging>();
    Step(w, 3);
    EXPECT_FLOAT_EQ(o.Get<MeshRenderer>()->material.GetFloat(material::kIsWet), wet);

    puddle.Hide();
    Step(w, 100);
    EXPECT_NEAR(puddle.hideValue(), wet / 2.f, 1e-5f);
    Step(w, 100);
    EXPECT_FLOAT_EQ(puddle.hideValue(), 0.f);
    Step(w);
    EXPECT_FLOAT_EQ(o.Get<MeshRenderer>()->material.GetFloat(material::kIsWet), 0.f);
    o.Get<MeshRenderer>()->material.SetFloat(material::kIsWet, 0.5f);
    Step(w);
    EXPECT_FLOAT_EQ(o.Get<MeshRenderer>()->material.GetFloat(material::kIsWet), 0.f);
  }
}

// Content cannot author material floats: a puddle without a wetness shows
// fully wet from its first frame, and the wipe then fades it from 1.
TEST_F(EffectsTest, AuthoredPuddleStartsWetAndFadesFromOne) {
  World w;
  Object& o = w.CreateObject("Waterlogging");
  o.Add<MeshRenderer>();
  Waterlogging& puddle = o.Add<Waterlogging>();
  Step(w);
  EXPECT_FLOAT_EQ(o.Get<MeshRenderer>()->material.GetFloat(material::kIsWet), 1.f);
  puddle.Hide();
  Step(w, 100);
  EXPECT_NEAR(puddle.hideValue(), 0.5f, 1e-5f);
}

// ---------------------------------------------------------------- IceSurface

// The ice keeps its puddle off until it melts; 1 s after Change() the object
// is a puddle named "Waterlogging", the ice component off and the puddle on.
TEST_F(EffectsTest, IceMeltsIntoAPuddleInOneSecond) {
  Object& o = world.CreateObject(DataManager::name_IceSurface);
  o.Add<MeshRenderer>();
  IceSurface& ice = o.Add<IceSurface>();
  Waterlogging& puddle = o.Add<Waterlogging>();
  // The ice component comes first: its puddle is switched off whatever the order.
  Step(world);
  EXPECT_TRUE(ice.enabled());
  EXPECT_FALSE(puddle.enabled()) << "an ice sheet's puddle exists only after the melt";

  ice.Change();
  EXPECT_TRUE(ice.isChange());
  Step(world, 50);
  EXPECT_NEAR(ice.value(), 0.5f, 1e-5f);
  EXPECT_NEAR(Float(ice, material::kFreezeToLiquid), 0.49f, 1e-5f);
  Step(world, 49);
  EXPECT_EQ(o.name, DataManager::name_IceSurface);
  EXPECT_TRUE(ice.enabled());
  Step(world);
  EXPECT_EQ(o.name, DataManager::name_Waterlogging);
  EXPECT_FALSE(ice.enabled());
  EXPECT_FALSE(ice.isChange());
  EXPECT_TRUE(puddle.enabled());
  EXPECT_FLOAT_EQ(Float(ice, material::kFreezeToLiquid), 1.f);
  // The melted sheet is a wet puddle that a wipe dries (the ice shader fades with it).
  Step(world);
  EXPECT_FLOAT_EQ(Float(ice, material::kIsWet), 1.f);
  puddle.Hide();
  Step(world, 201);
  EXPECT_FLOAT_EQ(Float(ice, material::kIsWet), 0.f);
}

// ---------------------------------------------------------------- RotationSelf

// 90 degrees per second: about its own axis (under a turned parent, from a
// turned pose), or about the world axis through its own position, which does
// not move. An axis outside the enumeration turns nothing.
TEST_F(EffectsTest, RotationSelfTurnsAboutItsLocalOrTheWorldAxis) {
  struct Case {
    int32_t axis;
    bool isWorld;
    Vec3 unit;
  };
  const Quat parentTurn = QuatFromEuler(Vec3(0.f, 0.f, 40.f));
  const Quat start = QuatFromEuler(Vec3(30.f, 20.f, 10.f));
  for (const Case c : {Case{0, false, {1, 0, 0}}, Case{1, false, {0, 1, 0}}, Case{2, false, {0, 0, 1}},
                       Case{0, true, {1, 0, 0}}, Case{1, true, {0, 1, 0}}, Case{2, true, {0, 0, 1}},
                       Case{7, false, {0, 0, 0}}}) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.isWorld ? " world" : " local"));
    World w;
    Object& parent = w.CreateObject("Fan");
    parent.transform().SetPosition(Vec3(1.f, 2.f, 3.f));
    parent.transform().SetRotation(parentTurn);
    Object& blades = w.CreateObject("Blades", &parent);
    blades.transform().SetLocalPosition(Vec3(0.5f, 0.f, 0.f));
    blades.transform().SetLocalRotation(start);
    RotationSelf& spin = blades.Add<RotationSelf>();
    spin.axis = static_cast<RotationSelf::Axis>(c.axis);
    spin.RotateSpeed = 90.f;
    spin.isWorld = c.isWorld;
    const Vec3 pos = blades.transform().position();
    const Quat world0 = blades.transform().rotation();

    Step(w, 100);

    ExpectVec(blades.transform().position(), pos);
    if (c.axis == 7) {
      ExpectSameRotation(blades.transform().localRotation(), start);
    } else if (c.isWorld) {
      ExpectSameRotation(blades.transform().rotation(), QuatAngleAxis(90.f, c.unit) * world0);
    } else {
      ExpectSameRotation(blades.transform().localRotation(), start * QuatAngleAxis(90.f, c.unit));
    }
  }
}

// ---------------------------------------------------------------- UIColorGradient

UIVertex At(float screenY, Color color = Color(0.f, 0.f, 1.f, 1.f)) {
  UIVertex v;
  v.position = Vec3(10.f, screenY, 0.f);
  v.color = color;
  return v;
}

int Byte(float channel) { return static_cast<int>(std::lround(channel * 255.f)); }

// Screen y grows downwards: the highest vertices take topColor, the lowest
// bottomColor, whatever the graphic's own colour; between, each channel is
// the integer part of the blend.
TEST_F(EffectsTest, GradientColoursTopAndBottomAndTruncatesBetween) {
  Object& o = world.CreateObject("Text");
  UIColorGradient& gradient = o.Add<UIColorGradient>();
  const std::vector<float> ys{100.f, 0.f, 50.f, 100.f, 0.f, 25.f};
  std::vector<UIVertex> mesh{At(ys[0]), At(ys[1]), At(ys[2]), At(ys[3]), At(ys[4], Color(1.f)), At(ys[5])};
  gradient.ModifyMesh(mesh);

  ASSERT_EQ(mesh.size(), 6u);
  struct Expect {
    size_t index;
    int r, g, b, a;
  };
  for (const Expect e : {Expect{0, 255, 0, 0, 255}, Expect{1, 255, 235, 4, 255}, Expect{2, 255, 117, 2, 255},
                         Expect{3, 255, 0, 0, 255}, Expect{4, 255, 235, 4, 255}, Expect{5, 255, 176, 3, 255}}) {
    SCOPED_TRACE(e.index);
    const Color c = mesh[e.index].color;
    EXPECT_EQ(Byte(c.r), e.r);
    EXPECT_EQ(Byte(c.g), e.g);
    EXPECT_EQ(Byte(c.b), e.b);
    EXPECT_EQ(Byte(c.a), e.a);
    EXPECT_FLOAT_EQ(mesh[e.index].position.y, ys[e.index]);
  }
  EXPECT_TRUE(UIColorGradient::UIVertexList.empty());
}

// Through the graphic's own rebuild, with authored colours; a disabled or
// hidden gradient leaves the mesh as it is.
TEST_F(EffectsTest, GradientRunsInTheGraphicsRebuildOnlyWhenActive) {
  Object& canvas = world.CreateObject("Canvas");
  canvas.Add<Canvas>();
  canvas.Add<RectTransform>();
  Object& o = world.CreateObject("Label", &canvas);
  o.Add<RectTransform>().sizeDelta = Vec2(200.f, 80.f);
  Image& image = o.Add<Image>();
  image.color = Color(0.f, 1.f, 0.f, 1.f);
  UIColorGradient& gradient = o.Add<UIColorGradient>();
  gradient.topColor = Color(1.f, 1.f, 1.f, 1.f);
  gradient.bottomColor = Color(0.f, 0.f, 0.f, 0.5f);

  const std::vector<UIVertex> mesh = image.BuildMesh();
  ASSERT_FALSE(mesh.empty());
  float top = mesh[0].position.y, bottom = top;
  for (const UIVertex& v : mesh) {
    top = std::min(top, v.position.y);
    bottom = std::max(bottom, v.position.y);
  }
  for (const UIVertex& v : mesh) {
    const Color want = v.position.y == top ? gradient.topColor : gradient.bottomColor;
    EXPECT_EQ(Byte(v.color.r), Byte(want.r));
    EXPECT_EQ(Byte(v.color.g), Byte(want.g));
    EXPECT_EQ(Byte(v.color.a), Byte(want.a));
  }

  gradient.SetEnabled(false);
  for (const UIVertex& v : image.BuildMesh()) EXPECT_EQ(v.color, image.color);
  gradient.SetEnabled(true);
  o.SetActive(false);
  std::vector<UIVertex> raw{At(0.f), At(10.f)};
  gradient.ModifyMesh(raw);
  EXPECT_EQ(raw[0].color, Color(0.f, 0.f, 1.f, 1.f));
}

}  // namespace
}  // namespace tare
