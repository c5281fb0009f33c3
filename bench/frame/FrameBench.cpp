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
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame/Reference.h"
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
  if (!app.Boot() || !MapManager::Instance) return 0;
  int index = 0;
  const auto& maps = MapManager::Instance->maps;
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!maps[i]) continue;
    Counts c;
    for (const Object* child : maps[i]->object().children()) CountUnder(*child, &c);
    if (c > *best) *best = c, index = int(i);
  }
  return index;
}

// The game booted on one level, in its play view, drawn by a GL renderer.
class GameScene {
 public:
  bool Boot(const std::string& dataDir, int level, std::string* error) {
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
    GLRendererOptions gl;
    std::unique_ptr<Renderer> renderer = CreateGLRenderer(gl, error);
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
  void EndDrag() {
    Queue(InputEvent::Type::PointerUp, world().input().pointerPosition());
    // The prop eases back to its place before the next measure.
    for (int i = 0; i < 80; ++i) app_->Frame(0.01);
  }
  void Frame() { app_->Frame(0.01); }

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
  Object* mover_ = nullptr;
  std::string moverName_;
  Vec2 grab_{0.f};
  float phase_ = 0.f;
};

// An offscreen colour and depth target for the reference.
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

// Mean milliseconds per frame over `frames` frames, after a few untimed ones.
double TimeFrames(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < 3; ++i) frame(), glFinish();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    frame();
    glFinish();  // the frame is really drawn, not just queued
  }
  return Ms(Clock::now() - start) / frames;
}

struct Options {
  int rounds = 5;
  int frames = 60;
  int level = -1;
  std::string shots;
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
    else
      return false;
  }
  return true;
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
  GameScene game;
  if (!game.Boot(data, level, &error)) {
    std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
    return 1;
  }
  ReferenceScene plain, shadowed;
  if (!plain.Init(false, &error) || !shadowed.Init(true, &error)) {
    std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
    return 1;
  }
  Target target;
  std::printf("game: level template %d (%d meshes, %d particle effects, %d running), dragging %s\n", level,
              counts.meshes, counts.effects, counts.running, game.moverName().c_str());
  std::printf("reference: 40 lathed meshes of %d triangles, 200 blended quads; %d rounds of %d frames\n",
              ReferenceScene::TrianglesPerMesh(), opt.rounds, opt.frames);

  // samples[size][row] over rounds
  std::map<std::string, std::vector<double>> samples;
  auto key = [](const Size& s, const char* what) {
    return std::to_string(s.w) + "x" + std::to_string(s.h) + what;
  };
  for (int round = 0; round < opt.rounds; ++round) {
    for (const Size& s : kSizes) {
      game.world().screen() = Screen{s.w, s.h};
      target.Ensure(s.w, s.h);
      samples[key(s, "game still")].push_back(TimeFrames(opt.frames, [&] { game.Frame(); }));
      samples[key(s, "ref still")].push_back(
          TimeFrames(opt.frames, [&] { plain.Frame(s.w, s.h, target.fbo, false); }));
      samples[key(s, "ref+shadow still")].push_back(
          TimeFrames(opt.frames, [&] { shadowed.Frame(s.w, s.h, target.fbo, false); }));
      game.BeginDrag();
      samples[key(s, "game drag")].push_back(TimeFrames(opt.frames, [&] {
        game.DragStep();
        game.Frame();
      }));
      game.EndDrag();
      samples[key(s, "ref drag")].push_back(
          TimeFrames(opt.frames, [&] { plain.Frame(s.w, s.h, target.fbo, true); }));
      samples[key(s, "ref+shadow drag")].push_back(
          TimeFrames(opt.frames, [&] { shadowed.Frame(s.w, s.h, target.fbo, true); }));
    }
  }

  std::printf("\nms per frame (median of rounds)   game   ref  ratio   ref+shadow  ratio\n");
  for (const Size& s : kSizes)
    for (const char* mode : {" still", " drag"}) {
      const double g = Median(samples[key(s, (std::string("game") + mode).c_str())]);
      const double r = Median(samples[key(s, (std::string("ref") + mode).c_str())]);
      const double rs = Median(samples[key(s, (std::string("ref+shadow") + mode).c_str())]);
      std::printf("%5dx%-5d %-6s                %7.2f %6.2f %5.2f   %10.2f %6.2f\n", s.w, s.h, mode + 1, g, r,
                  r > 0 ? g / r : 0.0, rs, rs > 0 ? g / rs : 0.0);
    }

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

int main(int argc, char** argv) {
  tare::bench::Options options;
  if (!tare::bench::ParseArgs(argc, argv, &options)) {
    std::fprintf(stderr, "usage: tare_frame_bench [--rounds N] [--frames N] [--level N] [--shots DIR]\n");
    return 2;
  }
  return tare::bench::Run(options);
}
