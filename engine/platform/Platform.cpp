/*
 * Turns the command line into launch options, finds the content folder, and builds and steps the
 * one world of a running game. ParseLaunchOptions yields the LaunchOptions that an App is made
 * with. Boot then gives a new world its stores, services, sound and, when headless, a renderer,
 * and loads the scene last, because the content and the game's hooks work on that prepared world.
 * Once Boot has succeeded, Frame advances the world and IdleWait says how long the caller may
 * pause before the next frame. App owns the renderer; the world is handed only a plain pointer to
 * it.
 */
#include "engine/platform/Platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"

namespace tare {

namespace {

// The whole string must be a number: "12x" stops strtol at the x and is refused. The limits keep
// the value inside an int, and they also catch overflow, where strtol returns the largest or
// smallest long. On failure *out is left alone.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
  *out = static_cast<int>(v);
  return true;
}

// Splits at the first x, so "1080x1920" gives 1080 and 1920, while "1080x1920x3" fails because
// "1920x3" is no number. *w and *h may already be written when this returns false, so a caller
// must drop them then.
bool ParseSize(const std::string& s, int* w, int* h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && *w > 0 && *h > 0 && *w <= 16384 &&
         *h <= 16384;
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Headless runs keep the recording backend. A window gets real sound,
// opened after the first frame is drawn (a browser's only at the first touch
// or click, the one moment it lets sound start); until then cues are skipped,
// and when no device opens one line says why: sound is never a reason not
// to start.
void SetUpAudio(World& world, const LaunchOptions& options) {
  if (!options.headless) {
#if defined(__EMSCRIPTEN__)
    world.SetAudio(CreateDeferredOpenALAudio(AudioOpening::kOnUserGesture));
#else
    world.SetAudio(CreateDeferredOpenALAudio(AudioOpening::kAfterFirstFrame));
#endif
  }
  // Comes after SetAudio so that the mute lands on the audio system the world will keep.
  world.audio().SetMuted(options.mute);
}

}  // namespace

std::string UsageText() {
  return "usage: tare [--headless] [--driver] [--data-dir DIR] [--content DIR] [--size WxH] [--map N] "
         "[--lang CODE] [--link URL] [--today YYYY-MM-DD] [--mute] [--no-gl]\n"
         "       tare --check [DIR]\n"
         "       tare --solve [DIR] [--level FILE] [--json]\n"
         "       tare --generate --seed N [--difficulty D] [--count K] [--family F]... [--out DIR]\n"
         "       tare --mechanics\n";
}

// Works on a local copy and writes *out only when every argument was accepted. A request for help
// also returns false but with an empty error, which is how a caller tells it from a bad argument.
bool ParseLaunchOptions(int argc, char** argv, LaunchOptions* out, std::string* error) {
  LaunchOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop doesn't read it again as an option.
    // The value may itself start with a dash: in "--lang --mute" the language becomes "--mute".
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--driver") {
      o.driver = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--no-gl") {
      o.noGl = true;
    } else if (a == "--check") {
      o.check = true;
      // The folder is optional, so the next argument counts as one only when it doesn't start with
      // a dash.
      if (i + 1 < argc && argv[i + 1][0] != '-') o.checkDir = argv[++i];
    } else if (a == "--data-dir") {
      if (!value(&o.dataDir)) return false;
    } else if (a == "--lang") {
      if (!value(&o.language)) return false;
    } else if (a == "--link") {
      if (!value(&o.link)) return false;
    } else if (a == "--today") {
      if (!value(&o.today)) return false;
    } else if (a == "--content") {
      if (!value(&o.contentDir)) return false;
    } else if (a == "--size") {
      if (!value(&v)) return false;
      if (!ParseSize(v, &o.width, &o.height)) {
        *error = "--size wants WIDTHxHEIGHT in pixels, like 1080x1920, not '" + v + "'";
        return false;
      }
      o.sizeGiven = true;
    } else if (a == "--map") {
      if (!value(&v)) return false;
      // Negative numbers are refused because -1 is the default that means no map was asked for.
      if (!ParseInt(v, &o.map) || o.map < 0) {
        *error = "--map wants a level template index (0 or more), not '" + v + "'";
        return false;
      }
    } else if (a == "--help" || a == "-h") {
      *error = "";
      return false;
    } else {
      *error = "unknown argument '" + a + "'";
      return false;
    }
  }
  *out = o;
  return true;
}

// The content of an installed game: share/tare seen from the binary's own
// folder (bin/), so a prefix installed anywhere, moved or unpacked plays its
// own content. Empty for a binary that is not installed (the build folder's).
std::string InstalledContentDir() {
#if defined(TARE_DATA_FROM_BIN) && defined(__linux__)
  char exe[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  const std::string path(exe, size_t(n));
  // With the binary at /opt/game/bin/tare, the relative path is joined to /opt/game/bin/.
  const std::string data = path.substr(0, path.rfind('/')) + "/" + TARE_DATA_FROM_BIN;
  struct stat st {};
  // Only a folder that really holds scene.json counts as installed; otherwise the caller goes on
  // to its next choice.
  if (::stat((data + "/scene.json").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  char resolved[PATH_MAX];
  return ::realpath(data.c_str(), resolved) ? std::string(resolved) : data;
#endif
  return "";
}

std::string DefaultContentDir() {
  // A set variable wins without a check that the folder exists; an empty one counts as unset.
  if (const char* env = std::getenv("TARE_CONTENT"); env && *env) return env;
  if (std::string installed = InstalledContentDir(); !installed.empty()) return installed;
#ifdef TARE_SOURCE_DIR
  const std::string source = std::string(TARE_SOURCE_DIR) + "/content";
  if (IsDir(source)) return source;
#endif
  return "content";
}

App::App(LaunchOptions options, GameHooks hooks, PlatformParts platform)
    : options_(std::move(options)), hooks_(std::move(hooks)), platform_(std::move(platform)) {}
App::~App() = default;

// Call once, before Frame, world() or AttachRenderer, which all use the world made here.
bool App::Boot() {
  world_ = std::make_unique<World>();
  world_->screen() = Screen{options_.width, options_.height};
  const std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  SetUpStores(dataDir);
  world_->SetDataPath(dataDir);
  // A platform's services replace the whole set, so neither the log files nor the vibrators below
  // are created.
  if (platform_.services) {
    world_->SetServices(platform_.services());
  } else {
    std::unique_ptr<VibratorBridge> vibrator;
    if (options_.headless)
      vibrator = std::make_unique<RecordingVibrator>();
    else
      vibrator = std::make_unique<NoVibrator>();
    world_->SetServices(std::make_unique<Services>(std::make_unique<RecordingSdk>(dataDir + "/analytics.jsonl"),
                                                   std::move(vibrator),
                                                   std::make_unique<EventLog>(dataDir + "/events.jsonl")));
  }
  // Needs the stores from SetUpStores, and comes before the scene and afterLoad so that both can
  // already find the chosen map.
  if (options_.map >= 0) world_->settings().SetInt("Map", options_.map);
  SetUpAudio(*world_, options_);
  if (options_.headless) SetUpHeadlessRenderer();

  // Component classes are registered before the loader gets the registry, the engine's first and
  // then the game's.
  RegisterEngineComponents(registry_);
  if (hooks_.registerComponents) hooks_.registerComponents(registry_);
  const std::string content = options_.contentDir.empty() ? DefaultContentDir() : options_.contentDir;
  loader_ = std::make_unique<ContentLoader>(*world_, registry_, content);
  MarkStartup("settings");
  if (!hooks_.clipRecipes.empty()) {
    std::string audioError;
    if (!LoadClipRecipes(world_->audio(), content + "/" + hooks_.clipRecipes, &audioError))
      LogError(audioError + " (cues without a recipe stay silent)");
  }
  if (!hooks_.musicScore.empty()) {
    std::string musicError;
    if (!LoadMusicScore(world_->audio(), content + "/" + hooks_.musicScore, &musicError))
      LogError(musicError + " (the game plays without music)");
  }
  MarkStartup("sound recipes");
  // Unlike missing sounds or music, a scene that fails to load ends the start; its errors are also
  // kept for errors().
  if (!loader_->LoadScene(hooks_.sceneFile)) {
    for (const ContentError& e : loader_->errors()) {
      errors_.push_back(e.ToString());
      LogError(e.ToString());
    }
    LogError("the game cannot start: fix the content above (run `tare --check` to list every problem)");
    return false;
  }
  MarkStartup("scene");
  if (hooks_.afterLoad) hooks_.afterLoad(*world_, options_);
  framedScreen_ = world_->screen();  // a size that differs at the first frame is a resize
  return true;
}

// Both stores in the data folder, which says once when it is unusable or in
// use; then what earlier versions kept among the settings moves to the
// progress store, before anything of the game reads either.
void App::SetUpStores(const std::string& dataDir) {
  // One folder object is shared by both file stores, and none is made when the platform supplies
  // both.
  std::shared_ptr<DataFolder> folder;
  if (!platform_.settings || !platform_.progress) folder = std::make_shared<DataFolder>(dataDir);
  world_->SetSettings(platform_.settings ? platform_.settings(hooks_)
                                         : std::make_unique<FileSettings>(folder, hooks_.storedKeys));
  world_->SetProgress(platform_.progress ? platform_.progress(hooks_)
                                         : std::make_unique<FileProgress>(folder, hooks_.progressKeys));
  if (!hooks_.storedKeys.empty()) MoveToProgress(world_->settings(), world_->progress(), hooks_.storedKeys);
}

void App::Frame(double dt) {
  // Counts the dt passed in, so at 0.01 per frame the stores are flushed about every 200 frames.
  sinceStoreRetry_ += dt;
  if (sinceStoreRetry_ >= kStoreRetrySeconds) {
    sinceStoreRetry_ = 0;
    world_->settings().Flush();
    world_->progress().Flush();
  }
  const Screen& screen = world_->screen();
  const bool resized = screen.width != framedScreen_.width || screen.height != framedScreen_.height;
  // Saved before the hook runs, so a size changed by the hook or during the frame is seen as a
  // resize on the next call.
  framedScreen_ = screen;
  if (resized && hooks_.screenResized) hooks_.screenResized(*world_);
  world_->Frame(dt);
}

namespace {
// Set while the program's globals are initialised; it uses the wall clock so that both ways of
// measuring below share one clock.
const auto kLoaded = std::chrono::system_clock::now();
}  // namespace

double MillisecondsSinceStart() {
  const auto now = std::chrono::system_clock::now();
  if (const char* start = std::getenv("TARE_START_NS"); start && *start) {
    // Text that is no number parses as 0 and falls back to the load time. A start 1,500,000,000 ns
    // ago gives 1500 ms.
    const double ns = std::strtod(start, nullptr);
    const double nowNs =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
    if (ns > 0.0) return (nowNs - ns) / 1e6;
  }
  return std::chrono::duration<double, std::milli>(now - kLoaded).count();
}

void MarkStartup(const char* step) {
#if defined(__EMSCRIPTEN__)
  EM_ASM({ performance.mark("tare:" + UTF8ToString($0)); }, step);
#else
  // The environment is read once, at the first call.
  static const bool trace = std::getenv("TARE_TRACE_START") != nullptr;
  if (trace) std::fprintf(stderr, "tare: start: %s at %.1f ms\n", step, MillisecondsSinceStart());
#endif
}

// Without a world or renderer there is no basis for waiting, so the answer is 0, as it is while
// input is still pending.
double App::IdleWait() const {
  if (!world_ || !renderer_ || renderer_->drewLastFrame()) return 0.0;
  World& w = *world_;
  if (w.input().pending()) return 0.0;
  const float timeScale = w.clock().timeScale;
  double wait = std::min(kMaxIdleWait, w.tweens().SecondsUntilDue(timeScale));
  // NextDue is divided by the time scale to get real seconds: 0.04 at half speed is 0.08. At scale
  // 0 this is skipped, which avoids dividing by zero.
  if (timeScale > 0.f) wait = std::min(wait, w.scheduler().NextDue() / timeScale);
  // Something already overdue could make the wait negative; it becomes 0.
  return std::max(0.0, wait);
}

// Headless pictures: an EGL surfaceless context and the GL renderer, which
// draws only when a screenshot asks, so stepping stays fast. Without EGL, or
// with --no-gl, the null renderer: `screenshot` then answers an error.
void App::SetUpHeadlessRenderer() {
  std::string reason;
  if (!options_.noGl) {
    glContext_ = HeadlessGLContext::Create(&reason);
    if (glContext_) {
      GLRendererOptions gl;
      gl.drawOnCapture = true;
      renderer_ = CreateGLRenderer(gl, &reason);
      // A context without a renderer is of no use, so it is released before the null renderer
      // takes over.
      if (!renderer_) glContext_.reset();
    }
    if (!renderer_) LogInfo("no headless GL context (" + reason + "); screenshots are off");
  }
  if (!renderer_) renderer_ = std::make_unique<NullRenderer>();
  if (hooks_.addMaterials) hooks_.addMaterials(*renderer_);
  world_->SetRenderer(renderer_.get());
}

// Takes ownership and replaces any earlier renderer. The game's materials are added before the
// world gets the pointer; a null renderer skips them and leaves the world with null.
void App::AttachRenderer(std::unique_ptr<Renderer> renderer) {
  renderer_ = std::move(renderer);
  if (renderer_ && hooks_.addMaterials) hooks_.addMaterials(*renderer_);
  world_->SetRenderer(renderer_.get());
}

}  // namespace tare
