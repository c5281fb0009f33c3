#include "engine/render/Render.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace tare {

namespace {

using DVec3 = glm::dvec3;

// The camera's pose and lens as the screen mappings need them, in double
// precision so that screen -> world -> screen round trips stay well under a
// thousandth of a pixel. Screen x grows to the camera's right, screen y
// downward (the camera's -up).
struct Lens {
  // The three axes are unit length and at right angles, which lets WorldToScreenPoint undo the
  // mapping with plain dot products.
  DVec3 position, right, up, forward;
  double tanHalfY;  // tan(fov / 2)
  double aspect;
  double width, height;

  // Offsets along right and up per unit of depth for a screen point.
  glm::dvec2 Slope(double x, double y) const {
    // On an 800 by 600 screen, x 600 and y 150 both give 0.5; with a 60 degree lens the slopes are
    // about 0.385 and 0.289. A screen without size gives 0, the centre of the view.
    const double ndcX = width > 0 ? 2.0 * x / width - 1.0 : 0.0;
    const double ndcY = height > 0 ? 1.0 - 2.0 * y / height : 0.0;
    return {ndcX * tanHalfY * aspect, ndcY * tanHalfY};
  }
};

Lens LensOf(const Camera& cam) {
  const Transform& t = cam.object().transform();
  const glm::dquat q(t.rotation());
  const Screen& s = cam.world().screen();
  Lens lens;
  lens.position = DVec3(t.position());
  lens.right = q * DVec3(1, 0, 0);
  lens.up = q * DVec3(0, 1, 0);
  lens.forward = q * DVec3(0, 0, 1);
  lens.tanHalfY = std::tan(double(cam.fieldOfView) * 0.5 * glm::pi<double>() / 180.0);
  lens.aspect = cam.aspect();
  lens.width = s.width;
  lens.height = s.height;
  return lens;
}

}  // namespace

// ---------------------------------------------------------------- camera

void Camera::Declare(Fields& f) {
  Component::Declare(f);
  f("fieldOfView", fieldOfView);
  f("nearClip", nearClip);
  f("farClip", farClip);
  f("background", background);
}

// Falls back to 1 for an empty screen, so neither the projection nor the Lens gets a zero aspect.
float Camera::aspect() const {
  const Screen& s = world().screen();
  if (s.width <= 0 || s.height <= 0) return 1.f;
  return static_cast<float>(s.width) / static_cast<float>(s.height);
}

Mat4 Camera::view() const {
  // The conjugate is the inverse only for a unit quaternion, so the rotation must be normalised.
  const Transform& t = object().transform();
  // Inverse of translate(p) * rotate(q): the pose without scale.
  return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Mat4(1.f), -t.position());
}

Mat4 Camera::projection() const {
  return glm::perspectiveLH_ZO(fieldOfView * kDegToRad, aspect(), nearClip, farClip);
}

// The ray starts at the camera's position, not on the near plane.
Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const Lens l = LensOf(*this);
  const glm::dvec2 k = l.Slope(screen.x, screen.y);
  const DVec3 dir = glm::normalize(l.forward + l.right * k.x + l.up * k.y);
  return Ray{Vec3(l.position), Vec3(dir)};
}

// The direction is not normalised here: its forward part stays 1, so p.z is depth along forward
// and not distance. At depth 10, a slope of 0.385 lands 3.85 to the right.
Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
  const Lens l = LensOf(*this);
  const glm::dvec2 k = l.Slope(p.x, p.y);
  const double depth = p.z;
  return Vec3(l.position + (l.forward + l.right * k.x + l.up * k.y) * depth);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Lens l = LensOf(*this);
  const DVec3 rel = DVec3(world) - l.position;
  const double depth = glm::dot(rel, l.forward);
  // A point in the camera's plane has no screen position; keep the result
  // finite (far off-screen) instead of dividing by zero.
  constexpr double kMinDepth = 1e-9;
  const double d = std::fabs(depth) < kMinDepth ? (depth < 0 ? -kMinDepth : kMinDepth) : depth;
  const double ndcX = glm::dot(rel, l.right) / (d * l.tanHalfY * l.aspect);
  const double ndcY = glm::dot(rel, l.up) / (d * l.tanHalfY);
  // The true depth is returned, not the clamped one. It is negative behind the camera, where x and
  // y come out mirrored, so callers must check it before using them.
  return Vec3(float((ndcX + 1) * 0.5 * l.width), float((1 - ndcY) * 0.5 * l.height), float(depth));
}

namespace {

// The first active camera at or under `o`, in scene order. The walk stops
// there: several systems ask every frame, and the camera stands near the
// front of a scene of thousands of objects.
Camera* FirstActiveCameraUnder(const Object& o) {
  for (const auto& c : o.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->IsActiveAndEnabled()) return cam;
  for (const Object* child : o.children())
    if (Camera* cam = FirstActiveCameraUnder(*child)) return cam;
  return nullptr;
}

}  // namespace

Camera* MainCamera(World& world) {
  for (const Object* root : world.roots())
    if (Camera* cam = FirstActiveCameraUnder(*root)) return cam;
  return nullptr;
}

// ---------------------------------------------------------------- materials and meshes

float Material::GetFloat(const std::string& name) const {
  // Uses find, so asking for an unknown name gives 0 without adding an entry.
  auto it = floats.find(name);
  return it == floats.end() ? 0.f : it->second;
}

void MeshRenderer::Declare(Fields& f) {
  Component::Declare(f);
  f("mesh", mesh);
  f("materialName", materialName);
  f("shader", material.shader);
  f("color", material.color);
  f("castShadows", castShadows);
}

void SkinnedMesh::Declare(Fields& f) {
  Component::Declare(f);
  f("mesh", mesh);
  f("shader", material.shader);
  f("color", material.color);
  f("weights", weights);
  f("castShadows", castShadows);
}

// An index with no stored weight reads as 0, matching the zeros SetBlendShapeWeight fills in when
// it grows the list.
float SkinnedMesh::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= weights.size()) return 0.f;
  return weights[static_cast<size_t>(index)];
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
  if (index < 0) return;
  const size_t i = static_cast<size_t>(index);
  if (i >= weights.size()) weights.resize(i + 1, 0.f);
  weights[i] = weight;
}

// ---------------------------------------------------------------- particles and light

void ParticleEffect::Declare(Fields& f) {
  Component::Declare(f);
  f("style", style);
  f("playOnEnable", playOnEnable);
}

void ParticleEffect::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEffect::Play() {
  playing = true;
  // Counted even while already playing, so that ParticleSystem::Update can tell a new burst is
  // due.
  ++plays;
}

void ParticleEffect::Stop() { playing = false; }

void Light::Declare(Fields& f) {
  Component::Declare(f);
  f("color", color);
  f("intensity", intensity);
  f("shadowStrength", shadowStrength);
}

// ---------------------------------------------------------------- presentation

Mat4 Presentation::Matrix() const {
  // Read from right to left: the pivot goes to the origin, then scale, turn, and the way back plus
  // the offset. With the pivot at x 2 and scale 2, a point at x 3 lands at 4.
  const Vec3 pivot = object().transform().position();
  return glm::translate(Mat4(1.f), pivot + offset) * glm::mat4_cast(turn) *
         glm::scale(Mat4(1.f), Vec3(scale)) * glm::translate(Mat4(1.f), -pivot);
}

bool Presentation::Identity() const {
  // Compared exactly, and only for what Matrix() uses; glow and alpha do not count.
  return offset == Vec3(0.f) && turn == Quat(1.f, 0.f, 0.f, 0.f) && scale == 1.f;
}

namespace {

// The presentations from the object up to the root, nearest first.
template <class Fn>
void ForEachDrawnPresentation(const Object& object, Fn&& fn) {
  // A disabled presentation is passed over, but the climb goes on to the root.
  for (const Object* o = &object; o; o = o->parent())
    if (const Presentation* p = o->Get<Presentation>(); p && p->enabled()) fn(*p);
}

}  // namespace

Mat4 DrawnLocalToWorld(const Object& object) {
  Mat4 m = object.transform().localToWorld();
  ForEachDrawnPresentation(object, [&](const Presentation& p) {
    // Multiplying on the left applies ancestors last, so they carry along what the nearer
    // presentations did.
    if (!p.Identity()) m = p.Matrix() * m;
  });
  return m;
}

Color DrawnGlow(const Object& object) {
  Color glow{1.f, 1.f, 1.f, 0.f};
  bool found = false;
  ForEachDrawnPresentation(object, [&](const Presentation& p) {
    // The walk cannot stop early, so found keeps the nearest glow. One with no strength is skipped
    // and does not block an ancestor's.
    if (found || p.glow.a <= 0.f) return;
    glow = p.glow;
    found = true;
  });
  return glow;
}

float DrawnAlpha(const Object& object) {
  float alpha = 1.f;
  ForEachDrawnPresentation(object, [&](const Presentation& p) { alpha *= p.alpha; });
  return alpha;
}

bool DrawnActive(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    // Each inactive object on the way up needs its own enabled, lingering presentation; one
    // without it hides everything below.
    if (o->activeSelf()) continue;
    const Presentation* p = o->Get<Presentation>();
    if (!p || !p->enabled() || !p->linger) return false;
  }
  return true;
}

Vec3 DrawnPosition(const Object& object) {
  return Vec3(DrawnLocalToWorld(object)[3]);
}

Mat4 DrawnView(const Camera& camera) {
  const Object& o = camera.object();
  Quat rotation = o.transform().rotation();
  // Built from the turns alone, in the same order as the matrices, because the drawn matrix may
  // hold scale.
  ForEachDrawnPresentation(o, [&](const Presentation& p) { rotation = p.turn * rotation; });
  return glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(Mat4(1.f), -DrawnPosition(o));
}

}  // namespace tare
