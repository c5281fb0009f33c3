#pragma once
// Vectors, rotations and the fixed Euler-angle convention.
//
// World space is left-handed, Y up, +Z forward. Euler angles are degrees; the
// rotation from angles (x, y, z) applies z about Z first, then x about X, then
// y about Y: q = qY(y) * qX(x) * qZ(z). Converting back uses the same
// convention and gives each angle in [0, 360).

#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tare {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(const Quat& q);
Quat QuatAngleAxis(float degrees, Vec3 axis);
float WrapDegrees(float deg);  // into [0, 360)

inline Quat QuatIdentity() { return Quat(1.f, 0.f, 0.f, 0.f); }

}  // namespace tare
