// Frames per second of the GL renderer on a scene like the busiest level:
// 40 meshes under a shadowing light, a screen UI of 50 quads with text, and
// weight badges; offscreen through EGL at 540x960 and 1080x1920. Also reports
// the time from creating the renderer to the first drawn frame (shader
// builds, atlases, first uploads). Skipped where no EGL context can be made.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace tare {
namespace {

const char* kShapes[] = {
    R"({"shape":"rounded_box","size":[0.5,0.5,0.5],"radius":0.05})",
    R"({"shape":"cylinder","radius":0.25,"height":0.6})",
    R"({"shape":"sphere","radius":0.28})",
    R"({"parts":[{"shape":"cylinder","radius":0.22,"height":0.5},
                 {"shape":"torus","radius":0.22,"tube":0.04,"offset":[0,0.25,0]}]})",
    R"({"shape":"capsule","radius":0.15,"height":0.7,"rotation":[0,0,90]})",
};

Object& AddMesh(World& w, const std::string& name, const char* mesh, Vec3 pos, Color color) {
  Object& o = w.CreateObject(name);
  o.transform().SetLocalPosition(pos);
  auto& r = o.Add<MeshRenderer>();
  r.mesh = nlohmann::json::parse(mesh);
  r.material.color = color;
  return r.object();
}

Object& UiRect(World& w, Object& parent, Vec2 pos, Vec2 size) {
  Object& o = w.CreateObject("E", &parent);
  auto& rt = o.Add<RectTransform>();
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return o;
}

void Badge(World& w, Object& prop) {
  Object& b = w.CreateObject("CanvasWeight", &prop);
  b.transform().SetLocalPosition({0, 0.7f, 0});
  b.transform().SetLocalEulerAngles({60.8f, 0, 0});
  auto& c = b.Add<Canvas>();
  c.worldSpace = true;
  c.worldUnitsPerPixel = 0.005f;
  b.Add<RectTransform>().sizeDelta = {160, 64};
  Object& back = UiRect(w, b, {0, 0}, {160, 64});
  back.Add<Image>().sprite = "badge";
  auto& t = UiRect(w, b, {0, 0}, {160, 64}).Add<Text>();
  t.text = "250G";
  t.fontSize = 40;
  t.color = Color(0.16f, 0.16f, 0.2f, 1.f);
}

// The play view of the table, 36 props, the scale and the floor: 40 meshes.
void BuildScene(World& w) {
  Object& cam = w.CreateObject("Main Camera");
  cam.transform().SetLocalPosition({9.93f, 16.5f, 3.4f});
  cam.transform().SetLocalEulerAngles({48, 0, 0});
  cam.Add<Camera>().fieldOfView = 27;
  Object& light = w.CreateObject("Directional Light");
  light.transform().SetLocalEulerAngles({50, 330, 0});
  light.Add<Light>();
  AddMesh(w, "Floor", R"({"shape":"box","size":[40,0.4,40]})", {10, 0, 16}, Color(0.86f, 0.83f, 0.78f, 1));
  AddMesh(w, "Table", R"({"shape":"box","size":[9,0.4,9]})", {10, 4.3f, 16}, Color(0.72f, 0.52f, 0.34f, 1));
  AddMesh(w, "Scale", R"({"shape":"rounded_box","size":[2,0.12,2.3],"radius":0.06})", {10, 4.56f, 15.55f},
          Color(0.9f, 0.9f, 0.92f, 1));
  AddMesh(w, "Plate", R"({"shape":"box","size":[1.8,0.04,1.8]})", {10, 4.64f, 15.7f},
          Color(0.78f, 0.8f, 0.83f, 1));
  for (int i = 0; i < 36; ++i) {
    const Vec3 pos{6.8f + float(i % 6) * 1.25f, 4.8f, 12.6f + float(i / 6) * 1.25f};
    const Color color{0.3f + 0.1f * float(i % 7), 0.4f + 0.08f * float(i % 5), 0.5f + 0.07f * float(i % 3),
                      1};
    Object& prop = AddMesh(w, i == 0 ? "Mover" : "Prop", kShapes[i % 5], pos, color);
    if (i % 6 == 0) Badge(w, prop);
  }
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  const char* sprites[] = {"rounded", "badge",     "icon_back", "icon_replay",
                           "white",   "switch_on", "hand",      "circle"};
  for (int i = 0; i < 40; ++i) {
    auto& img = UiRect(w, ui, {-450.f + float(i % 8) * 130.f, -800.f + float(i / 8) * 140.f}, {120, 120})
                    .Add<Image>();
    img.sprite = sprites[i % 8];
    img.color = Color(1, 1, 1, 0.9f);
  }
  for (int i = 0; i < 10; ++i) {
    auto& t = UiRect(w, ui, {0, 100.f + float(i) * 80.f}, {900, 80}).Add<Text>();
    t.text = i == 0 ? "TARGET 500" : "LEVEL " + std::to_string(i);
    t.fontSize = 56;
  }
}

void BM_RenderBusyScene(benchmark::State& state) {
  std::string error;
  auto context = HeadlessGLContext::Create(&error);
  if (!context) {
    state.SkipWithError(("no EGL context: " + error).c_str());
    return;
  }
  World world;
  world.screen() = Screen{int(state.range(0)), int(state.range(1))};
  BuildScene(world);
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Renderer> renderer = CreateGLRenderer({}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  world.SetRenderer(renderer.get());
  world.Frame(0.01);
  glFinish();
  const double firstFrameMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // With range(2) set a prop turns every frame, so the shadow map is redrawn
  // each frame too (a static scene reuses it): the cost while dragging.
  Object* mover = state.range(2) ? world.Find("Mover") : nullptr;
  for (auto _ : state) {
    if (mover) mover->transform().Rotate({0, 1, 0});
    world.Frame(0.01);
    glFinish();  // the frame is really drawn, not just queued
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["first_frame_ms"] = firstFrameMs;
  world.SetRenderer(nullptr);
}
BENCHMARK(BM_RenderBusyScene)
    ->ArgNames({"w", "h", "moving"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tare
