#include "game/solver/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace tare::solver {

namespace {

void Collect(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (Object* c : o.children()) Collect(*c, out);
}

}  // namespace

Sandbox::~Sandbox() {
  const std::vector<Object*> roots = world_.roots();
  for (Object* r : roots) world_.Destroy(*r);
  world_.Frame(kMinStep);
}

Object& Sandbox::Start(const Object& level) {
  Object& copy = world_.Instantiate(level);
  copy.SetActive(true);
  world_.Frame(kMinStep);
  return copy;
}

void Sandbox::Park(Object& copy) {
  copy.SetActive(false);
  std::vector<Object*> objects;
  Collect(copy, objects);
  for (Object* o : objects) world_.tweens().Kill(*o);
}

void Sandbox::Drop(Object& copy) {
  Park(copy);
  world_.Discard(copy);
}

void Sandbox::Advance(double cap) {
  const double next = std::min(world_.scheduler().NextDue(), world_.tweens().NextCompletion());
  world_.Frame(std::clamp(std::isfinite(next) ? next : cap, kMinStep, std::max(kMinStep, cap)));
}

bool Sandbox::Waiting() {
  return std::isfinite(world_.scheduler().NextDue());
}

bool Sandbox::Animating() {
  return std::isfinite(world_.tweens().NextCompletion());
}

}  // namespace tare::solver
