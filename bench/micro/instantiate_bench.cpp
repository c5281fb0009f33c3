// Instantiating a 200-object template (the shape of a level: groups of props,
// each with a couple of components and a reference to a neighbour), then
// destroying it and running the frame that flushes the destroy.
// Target: under 1 ms for the whole cycle.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/Scene.h"

namespace tare {
namespace {

class Mass : public Component {
  TARE_COMPONENT(Mass)
  int32_t weight = 0;
  float density = 1.f;
  Vec3 offset{0.f};
  void Declare(Fields& f) override {
    f("weight", weight);
    f("density", density);
    f("offset", offset);
  }
};

class Link : public Component {
  TARE_COMPONENT(Link)
  Ref<Mass> partner;
  ObjRef group;
  int32_t created = 0;
  void Declare(Fields& f) override {
    f("partner", partner);
    f("group", group);
  }
  void OnCreate() override { created = partner ? 1 : 0; }
};

// Root, then 19 groups of a group object and 9 items, and 9 more items: 200.
Object& BuildTemplate(World& w) {
  Object& root = w.CreateTemplate("Level");
  root.Add<Mass>();
  Object* group = &root;
  Mass* previous = root.Get<Mass>();
  for (int i = 0; i < 199; ++i) {
    Object& o = w.CreateTemplate(i % 10 == 0 ? "Group" : "Item", i % 10 == 0 ? &root : group);
    if (i % 10 == 0) group = &o;
    o.transform().SetLocalPosition({float(i), 0.f, 1.f});
    Mass& m = o.Add<Mass>();
    m.weight = i;
    Link& l = o.Add<Link>();
    l.partner = previous;
    l.group = group;
    previous = &m;
  }
  return root;
}

void BM_Instantiate200(benchmark::State& state) {
  World w;
  Object& level = BuildTemplate(w);
  w.Frame(0.01);
  for (auto _ : state) {
    Object& copy = w.Instantiate(level);
    benchmark::DoNotOptimize(&copy);
    w.Destroy(copy);
    w.Frame(0.01);
  }
  state.counters["objects"] = 200;
  state.SetLabel("Instantiate + Destroy + one Frame of a 200-object template; target < 1 ms");
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tare
