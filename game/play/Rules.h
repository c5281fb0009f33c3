#pragma once
// The game's rules in one place, as constants and pure functions: the scale's
// arithmetic and judgement, where a lone prop stands on the plate, what the
// finger picks and what a contact reaches. The game plays by them, and the
// solver and the content checker ask the same ones, so the three never judge
// a level differently (tests/game/rules_property_test.cpp holds them to it).

#include <cstdint>

#include "engine/core/Math.h"

namespace tare {
class Map;
class Object;
class Prop;
}  // namespace tare

namespace tare::rules {

// ---------------------------------------------------------------- weights

// Weight arithmetic never wraps: a result past the 32-bit range stops at its end.
int32_t Saturate(int64_t value);

// The scale's total: the sum of the weights on it (a prop listed twice counts
// twice), taken whole and then stopped at the ends of the 32-bit range.
class ScaleSum {
 public:
  void Add(int32_t weight) { sum_ += weight; }
  int32_t total() const { return Saturate(sum_); }

 private:
  int64_t sum_ = 0;
};

// What a recount of the scale decides.
enum class Verdict {
  Going,  // below the target: the level goes on
  Win,    // exactly the target
  Fail,   // above the target: the scale bursts
};
Verdict Judge(int32_t total, int32_t target);
// The recount ends the level: the total is at or above the target.
inline bool Ends(int32_t total, int32_t target) {
  return total >= target;
}

// ---------------------------------------------------------------- the plate

// A prop alone on the scale stands here, at its own height (onlyPosY).
inline constexpr float kSinglePropX = 10.f;
inline constexpr float kSinglePropZ = 15.7f;
inline Vec3 SinglePropPoint(float onlyPosY) {
  return {kSinglePropX, onlyPosY, kSinglePropZ};
}

// Where the scale lays a prop when `count` props lie on it: alone at the
// single-prop point with the turn it has; among others at its slot by id in
// the level's propsPos and propsRotate (`slotted`), or, when its id has no
// slot, at the single-prop point with its turn.
struct PlatePose {
  Vec3 position{0.f};
  Vec3 euler{0.f};  // degrees, the engine's convention
  bool slotted = false;
};
PlatePose PoseOnPlate(const Prop& p, const Map* level, size_t count);

// ---------------------------------------------------------------- touch

// The finger picks on this physics layer alone, this far along its ray.
inline constexpr int kPickLayer = 6;
inline constexpr uint32_t kPickMask = 1u << kPickLayer;
inline constexpr float kPickDistance = 1000.f;

// Contacts and ray casts reach an object through an enabled box collider.
bool Touchable(const Object& o);
// The finger can take it up: shown (as the caller sees it: in the scene, or
// within a level copy kept as a template), touchable, on the pick layer,
// carrying a prop that is free to move.
bool Pickable(const Object& o, bool shown);
// A contact of the held prop with `other` (shown as the caller sees it)
// starts one of its interactions: another object, tagged "Prop", touchable,
// and named in the held prop's table.
bool Reaches(const Prop& held, const Object& other, bool shown);

}  // namespace tare::rules
