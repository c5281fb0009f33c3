// tare_frame_bench: frame times of the real game on its busiest level beside
// the reference scene, offscreen through EGL, in one interleaved run so that
// other load on the machine hits both alike.
//
//   tare_frame_bench [--rounds N] [--frames N] [--level N] [--shots DIR]
//
// Each round measures, for every size, the game still and while a prop is
// dragged, and the reference without and with its shadow map. The table
// gives the median of the rounds' mean frame times (a frame: the world's
// whole frame, or the reference's draw, then glFinish).

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame/Reference.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "game/Game.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"

namespace tare::bench {

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
  int w, h;
};
const Size kSizes[] = {{540, 960}, {1080, 1920}};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Counts {
  int meshes = 0, effects = 0, running = 0;  // running: effects that play from the start
  bool operator>(const Counts& o) const {
    if ((running > 0) != (o.running > 0)) return running > 0;
    if (meshes != o.meshes) return meshes > o.meshes;
    return effects > o.effects;
  }
};

void CountUnder(const Object& o, Counts* c) {
  if (!o.activeSelf()) return;
  for (const auto& comp : o.components()) {
    if (dynamic_cast<const MeshRenderer*>(comp.get()) || dynamic_cast<const SkinnedMesh*>(comp.get()))
      ++c->meshes;
    if (auto* e = dynamic_cast<const ParticleEffect*>(comp.get()))
      ++c->effects, c->running += e->playOnEnable;
  }
  for (const Object* child : o.children()) CountUnder(*child, c);
}

std::string TempDir() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tare_frame_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

LaunchOptions GameOptions(const std::string& dataDir, int map) {
  LaunchOptions o;
  o.headless = true;
  o.driver = true;
  o.noGl = true;  // the bench attaches its own renderer
  o.mute = true;
  o.dataDir = dataDir;
  o.map = map;
  return o;
}

// The busiest level template: particles running from the start, then the
// most meshes, then the most particle effects.
int BusiestLevel(const std::string& dataDir, Counts* best) {
  App app(GameOptions(dataDir + "/scan", 0), MakeGameHooks());
  if (!app.Boot() || !MapManager::Instance(app.world())) return 0;
  int index = 0;
  const auto& maps = MapManager::Instance(app.world())->maps;
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!maps[i]) continue;
    Counts c;
    for (const Object* child : maps[i]->object().children()) CountUnder(*child, &c);
    if (c > *best) *best = c, index = int(i);
  }
  return index;
}

// An offscreen colour and depth target that stands for the window: the game
// presents into it and the reference draws into it.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  void Ensure(int width, int height) {
    if (w == width && h == height && fbo) return;
    w = width, h = height;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &color);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  bool Save(const std::string& path) const {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4), flipped(rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&rgba[size_t(h - 1 - y) * row], row, &flipped[size_t(y) * row]);
    std::string error;
    return render::WritePng(path, w, h, flipped, &error);
  }
};

// Pixels that differ between two PNG files of the same size (-1: unreadable).
long ComparePng(const std::string& a, const std::string& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
  unsigned char* pa = stbi_load(a.c_str(), &wa, &ha, &n, 4);
  unsigned char* pb = stbi_load(b.c_str(), &wb, &hb, &n, 4);
  long differ = -1;
  if (pa && pb && wa == wb && ha == hb) {
    differ = 0;
    for (long i = 0; i < long(wa) * ha; ++i) differ += std::memcmp(pa + i * 4, pb + i * 4, 4) != 0;
  }
  stbi_image_free(pa);
  stbi_image_free(pb);
  return differ;
}

// The game booted on one level, in its play view, drawn by a GL renderer.
class GameScene {
 public:
  bool Boot(const std::string& dataDir, int level, const Target& window, std::string* error) {
    app_ = std::make_unique<App>(GameOptions(dataDir + "/play", level), MakeGameHooks());
    if (!app_->Boot()) {
      *error = "the game did not boot";
      return false;
    }
    driver_ = std::make_unique<Driver>(*app_);
    for (const char* line : {"wait 3.2", "tap StartPanel/btn_ClickStart", "wait 2.5",
                             "tap MainPanel/btn_ClickStart", "wait 0.5"}) {
      const std::string answer = driver_->Handle(line);
      if (answer.find("\"ok\":true") == std::string::npos) {
        *error = std::string(line) + ": " + answer;
        return false;
      }
    }
    mover_ = FindMovableProp();
    if (!mover_) {
      *error = "no movable prop in the play view";
      return false;
    }
    // As in the window: presented, the 3D at the scale the pixel count
    // gives (not adapted, so that runs compare), unchanged frames skipped.
    options_.present = true;
    options_.presentFramebuffer = window.fbo;
    options_.resolutionScale = 0.f;
    std::unique_ptr<Renderer> renderer = CreateGLRenderer(options_, error);
    if (!renderer) return false;
    app_->AttachRenderer(std::move(renderer));
    return true;
  }

  World& world() { return app_->world(); }
  const std::string& moverName() const { return moverName_; }

  void BeginDrag() {
    Vec2 p{0.f};
    ObjectScreenPoint(world(), *mover_, &p);
    grab_ = p;
    Queue(InputEvent::Type::PointerDown, p);
    phase_ = 0.f;
  }
  // The finger circles around where it picked the prop up.
  void DragStep() {
    phase_ += 0.12f;
    const float r = 0.03f * float(world().screen().width);
    Queue(InputEvent::Type::PointerMove, grab_ + Vec2(std::cos(phase_) - 1.f, std::sin(phase_)) * r);
  }
  // Pixels where the kept, partly redrawn picture differs from one that a new
  // renderer draws whole: 0, or the frame skips something that changed.
  // Particles live in their renderer, so for this picture there are none.
  long DiffersFromAWholeDrawing(const std::string& dir) {
    std::vector<ParticleEffect*> effects;
    for (ParticleEffect* e : world().FindAll<ParticleEffect>())
      if (e->enabled()) e->SetEnabled(false), effects.push_back(e);
    DragStep();
    app_->Frame(0.01);
    std::string error;
    const std::string kept = dir + "/kept.png", whole = dir + "/whole.png";
    world().renderer()->Capture(kept, &error);
    std::unique_ptr<Renderer> fresh = CreateGLRenderer(options_, &error);
    long differ = -1;
    if (fresh) {
      AddGameMaterials(*fresh);
      fresh->Draw(world());
      fresh->Capture(whole, &error);
      differ = ComparePng(kept, whole);
    }
    for (ParticleEffect* e : effects) e->SetEnabled(true);
    return differ;
  }
  void EndDrag() {
    Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
    // The prop eases back to its place before the next measure.
    for (int i = 0; i < 80; ++i) app_->Frame(0.01);
  }
  void Frame() { app_->Frame(0.01); }
  // Copies of the dragged prop beside the level's own, on a square grid on the
  // table's plane (apart, so that none touches another), until `total` extra
  // props stand there. The copies are as real as the prop: colliders,
  // triggers, labels, meshes.
  void AddProps(int total) {
    const Vec3 base = mover_->transform().position();
    Object* parent = mover_->parent();
    const int side = int(std::ceil(std::sqrt(double(std::max(total, 1)))));
    for (; int(copies_.size()) < total;) {
      const int i = int(copies_.size());
      Object& copy = world().Instantiate(*mover_, parent);
      const float step = 1.6f;
      copy.transform().SetPosition(base + Vec3(float(i % side - side / 2) * step, 0.f,
                                               float(i / side + 2) * step));
      copies_.push_back(ObjRef(copy));
    }
    for (int i = 0; i < 3; ++i) app_->Frame(0.01);
  }
  // The game's own frame without any drawing.
  double LogicMs(int frames) {
    Renderer* r = world().renderer();
    NullRenderer none;
    world().SetRenderer(&none);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) app_->Frame(0.01);
    const double ms = Ms(Clock::now() - start) / frames;
    world().SetRenderer(r);
    return ms;
  }

 private:
  Object* FindMovableProp() {
    const nlohmann::json state = nlohmann::json::parse(driver_->Handle("state"));
    for (const auto& p : state["props"])
      if (p.value("active", false) && p.value("isCanMove", false) && !p.value("isOnScale", false)) {
        moverName_ = p["path"].get<std::string>();
        return world().FindByPath(moverName_);
      }
    return nullptr;
  }
  void Queue(InputEvent::Type type, Vec2 p) {
    InputEvent e;
    e.type = type;
    e.position = p;
    world().input().Queue(e);
  }
  std::unique_ptr<App> app_;
  std::unique_ptr<Driver> driver_;
  GLRendererOptions options_;
  Object* mover_ = nullptr;
  std::string moverName_;
  std::vector<ObjRef> copies_;
  Vec2 grab_{0.f};
  float phase_ = 0.f;
};

// Seconds of CPU time of the whole process (every thread: software GL
// rasterises on a pool of its own).
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Mean milliseconds per frame over `frames` frames, after a few untimed
// ones: wall time, and CPU time over all threads (which other load on a
// shared machine disturbs far less).
struct Timing {
  double wall = 0, cpu = 0;
};
Timing TimeFrames(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < 3; ++i) frame(), glFinish();
  const Clock::time_point start = Clock::now();
  const double cpu = ProcessCpuSeconds();
  for (int i = 0; i < frames; ++i) {
    frame();
    glFinish();  // the frame is really drawn, not just queued
  }
  return {Ms(Clock::now() - start) / frames, (ProcessCpuSeconds() - cpu) * 1000.0 / frames};
}

struct Options;
void ReportProps(GameScene& game, Target& target, const Options& opt);

struct Options {
  int rounds = 5;
  int frames = 60;
  int level = -1;
  std::string shots;
  bool propsOnly = false;  // only the rows of 10, 100 and 1000 props
};

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--rounds" && more)
      o->rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--frames" && more)
      o->frames = std::max(1, std::atoi(argv[++i]));
    else if (a == "--level" && more)
      o->level = std::atoi(argv[++i]);
    else if (a == "--shots" && more)
      o->shots = argv[++i];
    else if (a == "--props")
      o->propsOnly = true;
    else
      return false;
  }
  return true;
}

// Logic and frame time as the table fills: copies of the dragged prop, 10,
// 100 and 1000 of them, beside the level's own. The goal: 1000 within 0.5 ms
// of logic a frame, growing no faster than N log N (an exponent near 1).
void ReportProps(GameScene& game, Target& target, const Options& opt) {
  const Size s = kSizes[0];
  game.world().screen() = Screen{s.w, s.h};
  target.Ensure(s.w, s.h);
  std::printf("\nprops added   logic ms/frame   frame ms dragging at %dx%d (wall, cpu)\n", s.w, s.h);
  double logic[3] = {0, 0, 0};
  const int counts[3] = {10, 100, 1000};
  for (int k = 0; k < 3; ++k) {
    game.AddProps(counts[k]);
    std::vector<double> l;
    for (int r = 0; r < std::max(3, opt.rounds); ++r) l.push_back(game.LogicMs(opt.frames));
    logic[k] = Median(l);
    game.BeginDrag();
    const Timing t = TimeFrames(std::max(10, opt.frames / 2), [&] {
      game.DragStep();
      game.Frame();
    });
    game.EndDrag();
    std::printf("%11d   %14.3f   %8.2f %6.2f\n", counts[k], logic[k], t.wall, t.cpu);
  }
  const double growth = logic[1] > 0 ? std::log(logic[2] / logic[1]) / std::log(10.0) : 0.0;
  const bool met = logic[2] <= 0.5 && growth <= 1.25;
  std::printf("goal %s logic at 1000 props: %.3f ms a frame (goal <= 0.5), growing as N^%.2f from 100 "
              "(goal: N log N, about N^1.1)\n",
              met ? "met    " : "MISSED ", logic[2], growth);
}

int Run(const Options& opt) {
  std::string error;
  auto context = HeadlessGLContext::Create(&error);
  if (!context) {
    std::fprintf(stderr, "tare_frame_bench: no EGL context (%s)\n", error.c_str());
    return 1;
  }
  const std::string data = TempDir();
  Counts counts;
  const int level = opt.level >= 0 ? opt.level : BusiestLevel(data, &counts);
  Target target;
  target.Ensure(kSizes[0].w, kSizes[0].h);
  GameScene game;
  if (!game.Boot(data, level, target, &error)) {
    std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
    return 1;
  }
  ReferenceScene plain, shadowed;
  if (!plain.Init(false, &error) || !shadowed.Init(true, &error)) {
    std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("game: level template %d (%d meshes, %d particle effects, %d running), dragging %s\n", level,
              counts.meshes, counts.effects, counts.running, game.moverName().c_str());
  std::printf("reference: 40 lathed meshes of %d triangles, 200 blended quads; %d rounds of %d frames\n",
              ReferenceScene::TrianglesPerMesh(), opt.rounds, opt.frames);

  if (opt.propsOnly) {
    ReportProps(game, target, opt);
    std::filesystem::remove_all(data);
    return 0;
  }
  // samples[size][row] over rounds
  std::map<std::string, std::vector<Timing>> samples;
  std::map<int, double>
      stillDrawn;  // by width: the share of still frames that were drawn, summed over rounds
  std::map<int, float> scales;
  std::map<int, long> stale;  // by width: pixels of a dragged frame that differ from a whole drawing
  auto key = [](const Size& s, const char* what) {
    return std::to_string(s.w) + "x" + std::to_string(s.h) + what;
  };
  for (int round = 0; round < opt.rounds; ++round) {
    for (const Size& s : kSizes) {
      game.world().screen() = Screen{s.w, s.h};
      target.Ensure(s.w, s.h);
      const uint64_t drawnBefore = game.world().renderer()->framesDrawn();
      samples[key(s, "game still")].push_back(TimeFrames(opt.frames, [&] { game.Frame(); }));
      stillDrawn[s.w] += double(game.world().renderer()->framesDrawn() - drawnBefore) / (opt.frames + 3);
      scales[s.w] = game.world().renderer()->resolutionScale();
      samples[key(s, "ref still")].push_back(
          TimeFrames(opt.frames, [&] { plain.Frame(s.w, s.h, target.fbo, false); }));
      samples[key(s, "ref+shadow still")].push_back(
          TimeFrames(opt.frames, [&] { shadowed.Frame(s.w, s.h, target.fbo, false); }));
      game.BeginDrag();
      samples[key(s, "game drag")].push_back(TimeFrames(opt.frames, [&] {
        game.DragStep();
        game.Frame();
      }));
      if (round == 0) stale[s.w] = game.DiffersFromAWholeDrawing(data);
      game.EndDrag();
      samples[key(s, "ref drag")].push_back(
          TimeFrames(opt.frames, [&] { plain.Frame(s.w, s.h, target.fbo, true); }));
      samples[key(s, "ref+shadow drag")].push_back(
          TimeFrames(opt.frames, [&] { shadowed.Frame(s.w, s.h, target.fbo, true); }));
    }
  }

  for (const bool cpu : {false, true}) {
    std::printf("\n%s per frame (median of rounds)   game    ref  ratio   ref+shadow  ratio\n",
                cpu ? "CPU ms, all threads," : "wall ms             ");
    for (const Size& s : kSizes)
      for (const char* mode : {" still", " drag"}) {
        auto median = [&](const std::string& what) {
          std::vector<double> v;
          for (const Timing& t : samples[key(s, (what + mode).c_str())]) v.push_back(cpu ? t.cpu : t.wall);
          return Median(v);
        };
        const double g = median("game"), r = median("ref"), rs = median("ref+shadow");
        std::printf("%5dx%-5d %-6s                        %7.2f %6.2f %5.2f   %10.2f %6.2f\n", s.w, s.h,
                    mode + 1, g, r, r > 0 ? g / r : 0.0, rs, rs > 0 ? g / rs : 0.0);
      }
  }

  {
    // The goal: dragging at 1080 x 1920 costs no more than the reference without shadows.
    auto wall = [&](const char* what) {
      std::vector<double> v;
      for (const Timing& t : samples[key(kSizes[1], what)]) v.push_back(t.wall);
      return Median(v);
    };
    const double ratio = wall("ref drag") > 0 ? wall("game drag") / wall("ref drag") : 0.0;
    std::printf("goal %s native 1080x1920 dragging: %.2fx the reference without shadows (goal <= 1)\n",
                ratio <= 1.0 ? "met    " : "MISSED ", ratio);
  }
  std::printf("game logic alone (no drawing): %.2f ms per frame\n", game.LogicMs(opt.frames));
  ReportProps(game, target, opt);
  for (const Size& s : kSizes)
    std::printf(
        "game at %dx%d: 3D at scale %.2f; %.0f %% of still frames drawn (the rest unchanged); while "
        "dragging, "
        "%ld pixels differ from a whole drawing\n",
        s.w, s.h, scales[s.w], 100.0 * stillDrawn[s.w] / opt.rounds, stale[s.w]);

  if (!opt.shots.empty()) {
    std::filesystem::create_directories(opt.shots);
    for (const Size& s : kSizes) {
      const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
      game.world().screen() = Screen{s.w, s.h};
      game.Frame();
      if (!game.world().renderer()->Capture(opt.shots + "/game_" + tag + ".png", &error))
        std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
      target.Ensure(s.w, s.h);
      shadowed.Frame(s.w, s.h, target.fbo, false);
      target.Save(opt.shots + "/reference_" + tag + ".png");
    }
    std::printf("pictures in %s\n", opt.shots.c_str());
  }
  std::filesystem::remove_all(data);
  return 0;
}

}  // namespace

}  // namespace tare::bench

namespace tare::bench {
int RunReferenceWindow();
int RunReferenceHeadless();
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--reference-window") return tare::bench::RunReferenceWindow();
  if (argc == 2 && std::string(argv[1]) == "--reference-headless") return tare::bench::RunReferenceHeadless();
  if (argc == 2 && std::string(argv[1]) == "--busiest") {
    // The busiest level template's index alone (for make bench-web).
    const std::string data = tare::bench::TempDir();
    tare::bench::Counts counts;
    std::printf("%d\n", tare::bench::BusiestLevel(data, &counts));
    std::filesystem::remove_all(data);
    return 0;
  }
  tare::bench::Options options;
  if (!tare::bench::ParseArgs(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tare_frame_bench [--rounds N] [--frames N] [--level N] [--shots DIR] [--props]\n"
                 "       tare_frame_bench --reference-window | --reference-headless | --busiest\n");
    return 2;
  }
  return tare::bench::Run(options);
}
