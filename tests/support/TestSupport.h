#pragma once
// Small helpers shared by the engine and game tests.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare::test {

// Advances the world by `frames` fixed 0.01 s steps.
void Step(World& world, int frames = 1);
// Advances until `seconds` of game time have passed (fixed steps).
void StepSeconds(World& world, double seconds);

// A component that records its lifecycle hooks into a shared log.
class Recorder : public Component {
  TARE_COMPONENT(Recorder)
  std::vector<std::string>* log = nullptr;
  std::string label;
  void OnCreate() override { Add("create"); }
  void OnEnable() override { Add("enable"); }
  void OnFirstFrame() override { Add("first"); }
  void OnFrame() override { Add("frame"); }
  void OnContact(Object& other) override { Add("contact:" + other.name); }
  void OnLateFrame() override { Add("late"); }
  void OnDisable() override { Add("disable"); }
  void OnDestroy() override { Add("destroy"); }

 private:
  void Add(const std::string& what) {
    if (log) log->push_back(label.empty() ? what : label + ":" + what);
  }
};

}  // namespace tare::test
