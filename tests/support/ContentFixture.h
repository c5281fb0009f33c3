#pragma once
// The component classes that the content fixtures (tests/fixtures/content)
// are written for: one field of every kind, references resolved before
// OnCreate, templates that reach into the scene. Shared by the loader's tests
// and the content fuzzer.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare::test {

struct Range {
  int32_t min = 0;
  int32_t max = 0;
  void Declare(Fields& f) {
    f("min", min);
    f("max", max);
  }
};

class Label : public Component {
  TARE_COMPONENT(Label)
  std::string text;
  void Declare(Fields& f) override { f("text", text); }
};

class Prop : public Component {
  TARE_COMPONENT(Prop)
  int32_t weight = 0;
  float density = 1;
  bool movable = true;
  std::string label;
  Vec3 offset{0.f};
  Color tint{1.f};
  nlohmann::json extra;
  std::vector<int32_t> ids;
  Range range;
  ObjRef manager;
  Ref<Prop> partner;
  Ref<Label> badge;
  std::vector<Ref<Prop>> partners;
  void Declare(Fields& f) override {
    f("weight", weight);
    f("density", density);
    f("movable", movable);
    f("label", label);
    f("offset", offset);
    f("tint", tint);
    f("extra", extra);
    f("ids", ids);
    f("range", range);
    f("manager", manager);
    f("partner", partner);
    f("badge", badge);
    f("partners", partners);
  }
};

// Reads its reference in OnCreate: the loader must have resolved it by then.
class Linker : public Component {
  TARE_COMPONENT(Linker)
  static inline int creates = 0;
  Ref<Prop> target;
  int32_t seenInCreate = -1;
  void Declare(Fields& f) override { f("target", target); }
  void OnCreate() override {
    ++creates;
    seenInCreate = target ? target->weight : -1;
  }
};

class LevelInfo : public Component {
  TARE_COMPONENT(LevelInfo)
  ObjRef manager;
  ObjRef self;
  Ref<Prop> second;
  void Declare(Fields& f) override {
    f("manager", manager);
    f("self", self);
    f("second", second);
  }
};

class Spawner : public Component {
  TARE_COMPONENT(Spawner)
  ObjRef level;
  Ref<LevelInfo> info;
  void Declare(Fields& f) override {
    f("level", level);
    f("info", info);
  }
};

// Registers the classes above.
inline void RegisterFixtureComponents(ComponentRegistry& registry) {
  registry.Add<Label>();
  registry.Add<Prop>();
  registry.Add<Linker>();
  registry.Add<LevelInfo>();
  registry.Add<Spawner>();
}

}  // namespace tare::test
