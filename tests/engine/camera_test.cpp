#include <gtest/gtest.h>

#include "engine/render/Render.h"
#include "engine/scene/Scene.h"

namespace tare {
namespace {

float Dist(Vec3 a, Vec3 b) { return glm::length(a - b); }

// A portrait screen and a camera tilted down and turned, so that mixing up
// axes or signs shows.
class CameraMaths : public ::testing::Test {
 protected:
  CameraMaths() {
    w.screen() = Screen{1080, 1920};
    Object& o = w.CreateObject("Main Camera");
    o.transform().SetLocalPosition({9.93f, 16.5f, 3.4f});
    o.transform().SetLocalEulerAngles({48, 20, 5});
    cam = &o.Add<Camera>();
    cam->fieldOfView = 22;
  }
  const Transform& t() const { return cam->object().transform(); }

  World w;
  Camera* cam = nullptr;
};

TEST_F(CameraMaths, CentreRayIsForwardFromThePosition) {
  const Ray ray = cam->ScreenPointToRay({540, 960});
  EXPECT_LT(Dist(ray.origin, t().position()), 1e-5f);
  EXPECT_LT(Dist(ray.direction, t().forward()), 1e-5f);
  // Every point on a pixel's ray lands back on that pixel.
  const Ray corner = cam->ScreenPointToRay({100, 1700});
  for (float s : {20.f, 50.f, 80.f}) {
    const Vec3 p = cam->WorldToScreenPoint(corner.origin + corner.direction * s);
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 1700, 1e-3);
  }
}

TEST_F(CameraMaths, ScreenAndWorldPointsRoundTrip) {
  // Depths of the play area; much nearer, a float world point itself is
  // coarser than a thousandth of a pixel this far from the origin.
  const Vec3 screenPoints[] = {{540, 960, 10}, {0, 0, 15}, {1080, 1920, 50}, {123.4f, 1500.2f, 17.5f}, {-200, 3000, 12}};
  for (Vec3 p : screenPoints) {
    const Vec3 world = cam->ScreenToWorldPoint(p);
    const Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, p.x, 1e-3) << p.x << "," << p.y << "," << p.z;
    EXPECT_NEAR(back.y, p.y, 1e-3) << p.x << "," << p.y << "," << p.z;
    EXPECT_NEAR(back.z, p.z, 1e-4) << p.x << "," << p.y << "," << p.z;
    // Depth is measured along the forward axis, not along the ray.
    EXPECT_NEAR(glm::dot(world - t().position(), t().forward()), p.z, 1e-4);
  }
  const Vec3 worldPoints[] = {{10, 4.5f, 15.7f}, {0, 0, 30}, {12, 5, 8}};
  for (Vec3 p : worldPoints) EXPECT_LT(Dist(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p), 1e-4f);
}

TEST_F(CameraMaths, RightAndUpOfTheCameraAreRightAndUpOnScreen) {
  const Vec3 ahead = t().position() + t().forward() * 10.f;
  const Vec3 p = cam->WorldToScreenPoint(ahead + t().right() + t().up());
  EXPECT_GT(p.x, 540);
  EXPECT_LT(p.y, 960);
  EXPECT_NEAR(p.z, 10, 1e-4);
  // The edge of the vertical field of view is the top of the screen.
  const float top = 10.f * std::tan(11.f * kDegToRad);
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead + t().up() * top).y, 0, 1e-2);
}

// The matrices the renderer uses agree with the screen mappings.
TEST_F(CameraMaths, ViewAndProjectionMatchTheScreenMapping) {
  EXPECT_NEAR(cam->aspect(), 1080.f / 1920.f, 1e-6);
  const Mat4 view = cam->view();
  EXPECT_LT(Dist(Vec3(view * Vec4(t().position(), 1)), Vec3(0)), 1e-4f);
  EXPECT_LT(Dist(Vec3(view * Vec4(t().forward(), 0)), Vec3(0, 0, 1)), 1e-5f);
  const Mat4 clip = cam->projection() * view;
  const Vec3 points[] = {{10, 4.5f, 15.7f}, cam->ScreenToWorldPoint({100, 200, 20}), cam->ScreenToWorldPoint({900, 1800, 3})};
  for (Vec3 p : points) {
    const Vec4 c = clip * Vec4(p, 1);
    const Vec3 ndc = Vec3(c) / c.w;
    const Vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 1080, s.x, 1e-2);
    EXPECT_NEAR((1 - ndc.y) * 0.5f * 1920, s.y, 1e-2);
    EXPECT_GT(ndc.z, 0);
    EXPECT_LT(ndc.z, 1);
  }
  const Vec4 nearPoint = clip * Vec4(t().position() + t().forward() * cam->nearClip, 1);
  const Vec4 farPoint = clip * Vec4(t().position() + t().forward() * cam->farClip, 1);
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0, 1e-4);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-4);
}

TEST(RenderComponents, MainCameraAndSmallState) {
  World w;
  EXPECT_EQ(MainCamera(w), nullptr);
  Camera& off = w.CreateObject("Off").Add<Camera>();
  off.SetEnabled(false);
  Object& hidden = w.CreateObject("Hidden");
  hidden.Add<Camera>();
  hidden.SetActive(false);
  Camera& on = w.CreateObject("On").Add<Camera>();
  EXPECT_EQ(MainCamera(w), &on);

  Material m;
  EXPECT_EQ(m.GetFloat("_is_wet"), 0.f);
  m.SetFloat("_is_wet", 0.25f);
  EXPECT_EQ(m.GetFloat("_is_wet"), 0.25f);

  SkinnedMesh& skin = w.CreateObject("Skin").Add<SkinnedMesh>();
  skin.SetBlendShapeWeight(2, 40);
  EXPECT_EQ(skin.GetBlendShapeWeight(2), 40.f);
  EXPECT_EQ(skin.GetBlendShapeWeight(0), 0.f);
  EXPECT_EQ(skin.GetBlendShapeWeight(7), 0.f);
  EXPECT_EQ(skin.GetBlendShapeWeight(-1), 0.f);

  Object& fx = w.CreateObject("Fx");
  fx.SetActive(false);
  ParticleEffect& p = fx.Add<ParticleEffect>();
  p.playOnEnable = true;
  fx.SetActive(true);
  fx.SetActive(false);
  fx.SetActive(true);
  EXPECT_TRUE(p.playing);
  EXPECT_EQ(p.plays, 2);
}

}  // namespace
}  // namespace tare
