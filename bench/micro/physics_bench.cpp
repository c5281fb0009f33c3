// The trigger pass over 64 moving box colliders (target: under 20 us a step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

namespace tare {
namespace {

// Counts the contacts its object is told of, so delivery is part of the cost.
class ContactCount : public Component {
  TARE_COMPONENT(ContactCount)
  int64_t* total = nullptr;
  void OnContact(Object&) override { ++*total; }
};

// 64 turned boxes on an 8 x 8 grid, every other one a trigger, each drifting
// on its own small circle so pairs keep beginning and ending.
void BM_TriggerPass64(benchmark::State& state) {
  World w;
  std::vector<Object*> objects;
  for (int i = 0; i < 64; ++i) {
    Object& o = w.CreateObject("Box" + std::to_string(i));
    o.transform().SetLocalPosition({float(i % 8) * 1.1f, 0, float(i / 8) * 1.1f});
    o.transform().SetLocalEulerAngles({float(i * 7), float(i * 13), float(i * 3)});
    BoxCollider& c = o.Add<BoxCollider>();
    c.isTrigger = i % 2 == 0;
    c.size = {1.f, 0.8f, 0.6f};
    objects.push_back(&o);
  }
  Physics& physics = w.physics();
  int frame = 0;
  size_t pairs = 0;
  int64_t told = 0;
  for (Object* o : objects) o->Add<ContactCount>().total = &told;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < 64; ++i) {
      const float a = float(frame) * 0.05f + float(i);
      const Vec3 base{float(i % 8) * 1.1f, 0, float(i / 8) * 1.1f};
      objects[size_t(i)]->transform().SetLocalPosition(base + 0.3f * Vec3(std::cos(a), 0, std::sin(a)));
    }
    physics.Step();
    pairs += physics.activePairs();
  }
  const double steps = double(state.iterations());
  state.counters["pairs/step"] = benchmark::Counter(double(pairs) / steps);
  state.counters["told/step"] = benchmark::Counter(double(told) / steps);
}
BENCHMARK(BM_TriggerPass64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tare
