// Handle lookups: 1,000 component handles and 1,000 object handles resolved
// in a world of 10,000 objects (about a busy level's copies in a search), in
// an order that skips about the slot tables as a frame's systems do.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Scene.h"

namespace tare {
namespace {

class Marker : public Component {
  TARE_COMPONENT(Marker)
  int value = 1;
};

void BM_HandleLookup1000(benchmark::State& state) {
  World world;
  std::vector<Ref<Marker>> components;
  std::vector<ObjRef> objects;
  for (int i = 0; i < 10000; ++i) {
    Object& o = world.CreateObject("H");
    Marker& m = o.Add<Marker>();
    if (i % 10 == 0) {
      components.emplace_back(&m);
      objects.emplace_back(o);
    }
  }
  // A fixed shuffle: every 7th of the list, wrapping.
  std::vector<size_t> order;
  for (size_t i = 0; i < components.size(); ++i) order.push_back((i * 7) % components.size());
  for (auto _ : state) {
    int sum = 0;
    for (size_t i : order) {
      if (const Marker* m = components[i].get()) sum += m->value;
      if (const Object* o = objects[i].get()) sum += o->layer;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(order.size()));
  state.SetLabel("2,000 lookups among 10,000 objects");
}
BENCHMARK(BM_HandleLookup1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tare
