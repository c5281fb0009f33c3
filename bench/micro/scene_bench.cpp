// One frame of a scene of 500 objects, each with a per-frame component that
// moves it a little (the shape of a busy level plus its UI).

#include <benchmark/benchmark.h>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace tare {
namespace {

class Spinner : public Component {
  TARE_COMPONENT(Spinner)
  float phase = 0.f;
  void OnFrame() override {
    phase += world().clock().deltaTime;
    Transform& t = object().transform();
    t.SetLocalPosition(t.localPosition() + Vec3(0.001f * phase, 0.f, 0.f));
  }
};

void BM_Frame500Objects(benchmark::State& state) {
  World world;
  for (int i = 0; i < 50; ++i) {
    Object& group = world.CreateObject("Group" + std::to_string(i));
    for (int j = 0; j < 9; ++j) world.CreateObject("Item", &group).Add<Spinner>();
    group.Add<Spinner>();
  }
  world.Frame(0.01);
  for (auto _ : state) world.Frame(0.01);
  state.SetLabel("500 objects with a per-frame component; target < 50 us");
}
BENCHMARK(BM_Frame500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tare
