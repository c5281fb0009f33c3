// The browser entry: a WebGL2 canvas, touch and mouse through html5.h, the
// frame loop on the page's animation frames, and window.tare for the page and
// its tests. Built only by the web toolchain (`make web`).
//
// The page (apps/web/index.html) lays the canvas out; this file sizes its
// drawing buffer to the CSS size times the device pixel ratio every frame, so
// the world's screen is always the canvas in device pixels, origin top-left.
#ifdef __EMSCRIPTEN__

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "game/Game.h"
#include "game/access/AccessView.h"
#include "game/editor/Links.h"

namespace tare {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kSettingsKey = "tare.settings";
constexpr const char* kProgressKey = "tare.progress";
constexpr const char* kContent = "/content";  // the data file's content folder
constexpr double kMaxStep = 0.1;              // a stall never becomes one huge step
constexpr double kMinInterval = 0.0095;       // frames at most 100 per second

struct WebGame {
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
  double last = -1.0;  // seconds of the last frame; < 0: the next frame restarts the clock
  bool hidden = false;
  bool contextLost = false;
  bool rebuildRenderer = false;
  long touchId = -1;  // the finger that drives the pointer, or -1
  bool mouseDown = false;
  Object* startPanel = nullptr;
  int noticeShown = -1;  // what the page shows now (-1: not told yet)
  bool probe = false;    // count canvas colours after the next frame
  bool firstFrameTold = false;
  double frameMs = 0;  // time spent in the world's frame, smoothed over about 30 frames
  // The drawing buffer's pixels per CSS pixel, chosen from the frame times
  // up to the device's ratio (`deviceRatio`, followed when it changes).
  PixelDensity density;
  double deviceRatio = 0;
  double lastDrawn = -1.0;  // seconds of the last drawn frame; < 0: none since the clock restarted
  // What the page's screen-reader layer shows was last sent at this time
  // and read so (the driver's `access` answer without its "ok").
  double accessSentAt = -1.0;
  std::string accessSent;
  double accessRatio = 0;
  // While nothing changes on screen the world's next frame waits for input,
  // a new canvas size, or its timed work (App::IdleWait), until this time.
  double idleUntil = 0;
};

WebGame& Game() {
  static WebGame game;
  return game;
}

bool Running() {
  return Game().app && Game().app->renderer();
}

void QueuePointer(InputEvent::Type type, double cssX, double cssY, int pointer = 0) {
  if (!Game().app) return;
  Game().idleUntil = 0;
  const double ratio = Game().density.value();
  InputEvent e;
  e.type = type;
  e.pointer = pointer;
  e.fromDevice = true;
  e.position = Vec2{float(cssX * ratio), float(cssY * ratio)};
  Game().app->world().input().Queue(e);
}

// The audio context starts suspended until a user gesture; resume it on one.
void ResumeAudio() {
  if (Game().hidden) return;
  EM_ASM({
    if (typeof AL != "undefined" && AL.currentCtx && AL.currentCtx.audioCtx.state == "suspended")
      AL.currentCtx.audioCtx.resume();
  });
}

// A touch or click: the moment a browser lets sound start. The audio
// context is created at the first one (never at start-up).
void UserGesture() {
  if (Game().app) Game().app->world().audio().OnUserGesture();
  ResumeAudio();
}

void SuspendAudio() {
  EM_ASM({
    if (typeof AL != "undefined" && AL.currentCtx) AL.currentCtx.audioCtx.suspend();
  });
}

// Only the first finger down moves the pointer; others are ignored until it
// lifts. A touch the browser cancels (a system gesture, an alert) ends the
// drag as a release. Fingers are pointers 1 and up (0 is the mouse).
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  WebGame& g = Game();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const int finger = int(t.identifier & 0x3fffffff) + 1;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g.touchId < 0) {
      g.touchId = t.identifier;
      QueuePointer(InputEvent::Type::PointerMove, t.targetX, t.targetY, finger);
      QueuePointer(InputEvent::Type::PointerDown, t.targetX, t.targetY, finger);
    } else if (t.identifier == g.touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        QueuePointer(InputEvent::Type::PointerMove, t.targetX, t.targetY, finger);
      } else {
        const bool cancel = type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        QueuePointer(cancel ? InputEvent::Type::PointerCancel : InputEvent::Type::PointerUp, t.targetX,
                     t.targetY, finger);
        g.touchId = -1;
      }
    }
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) UserGesture();
  return EM_TRUE;  // no scrolling, zooming, or mouse events made up from the touch
}

// The canvas's top-left corner in CSS pixels of the viewport.
// The page's fragment ("#L..." for a level's link), bounded: a longer one
// is cut, and the link's own check refuses it.
EM_JS(char*, TarePageFragment, (), {
  var hash = String(location.hash || "").slice(0, 4096);
  var size = lengthBytesUTF8(hash) + 1;
  var out = _malloc(size);
  stringToUTF8(hash, out, size);
  return out;
});

// Where the page lives (no query, no fragment): a shared level's link points here.
EM_JS(char*, TarePageAddress, (), {
  var address = String(location.origin + location.pathname).slice(0, 2048);
  var size = lengthBytesUTF8(address) + 1;
  var out = _malloc(size);
  stringToUTF8(address, out, size);
  return out;
});

// The share sheet where the page has one, else (or when it fails) the
// clipboard; closing the sheet is no failure.
EM_JS(void, TareShareLink, (const char* link), {
  var text = UTF8ToString(link);
  var copy = function() {
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function() {});
  };
  if (navigator.share)
    navigator.share({url: text}).catch(function(e) {
      if (!e || e.name !== "AbortError") copy();
    });
  else
    copy();
});

EM_JS(double, TareCanvasLeft, (), { return document.getElementById("canvas").getBoundingClientRect().left; });
EM_JS(double, TareCanvasTop, (), { return document.getElementById("canvas").getBoundingClientRect().top; });

// The button goes down on the canvas; moves and the release are followed on
// the whole window, so a drag that leaves the canvas still ends.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  WebGame& g = Game();
  if (g.touchId >= 0) return EM_FALSE;
  const double x = e->clientX - TareCanvasLeft(), y = e->clientY - TareCanvasTop();
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      UserGesture();
      g.mouseDown = true;
      QueuePointer(InputEvent::Type::PointerMove, x, y);
      QueuePointer(InputEvent::Type::PointerDown, x, y);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0 || !g.mouseDown) return EM_FALSE;
      g.mouseDown = false;
      QueuePointer(InputEvent::Type::PointerUp, x, y);
      return EM_FALSE;
    default:
      QueuePointer(InputEvent::Type::PointerMove, x, y);
      return EM_FALSE;
  }
}

// Key names as the game reads them ("M", "Escape"); keys without one are ignored.
std::string KeyName(const EmscriptenKeyboardEvent& e) {
  const std::string key = e.key;
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return std::string(1, char(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return key;
    if (c == ' ') return "Space";
    return "";
  }
  static const std::set<std::string> kNamed = {"Escape", "Enter", "Tab", "Backspace", "Shift", "F1",
                                               "F2",     "F3",    "F4",  "F5",        "F6",    "F7",
                                               "F8",     "F9",    "F10", "F11",       "F12"};
  if (kNamed.count(key)) return key;
  if (key.rfind("Arrow", 0) == 0) return key.substr(5);
  return "";
}

// The keys the game plays with (game/access/KeyboardPlay.h): the page's own
// handling of them is held back, so Tab does not move the page's focus away
// and Enter or Space on a button of the screen-reader layer is not pressed a
// second time as a click.
bool PlayKey(const std::string& name) {
  static const std::set<std::string> kPlay = {"Tab", "Enter", "Space", "Up", "Down", "Left", "Right"};
  return kPlay.count(name) > 0;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const std::string name = KeyName(*e);
  if (!Game().app || name.empty()) return EM_FALSE;
  if (e->repeat) return PlayKey(name) ? EM_TRUE : EM_FALSE;
  InputEvent in;
  in.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
  in.key = name;
  Game().app->world().input().Queue(in);
  Game().idleUntil = 0;
  // A key played with is a gesture the browser lets sound start on, as a touch is.
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && name != "Escape") UserGesture();
  return PlayKey(name) ? EM_TRUE : EM_FALSE;
}

// The lift of a finger or button that is down now would be lost: the drag
// ends here, as a release.
void CancelPointer() {
  WebGame& g = Game();
  if (g.touchId < 0 && !g.mouseDown) return;
  const int pointer = g.touchId >= 0 ? int(g.touchId & 0x3fffffff) + 1 : 0;
  QueuePointer(InputEvent::Type::PointerCancel, 0, 0, pointer);
  g.touchId = -1;
  g.mouseDown = false;
}

// The window lost focus (another window, a dialog): the button's release
// would go elsewhere.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  CancelPointer();
  return EM_FALSE;
}

// Hidden: no frames (game time stops), sound suspended, settings flushed.
// Visible again: the clock restarts from the next frame, so no time jumps.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  WebGame& g = Game();
  g.hidden = e->hidden;
  g.last = -1.0;
  if (g.app) g.app->world().audio().SetSuspended(g.hidden);  // the music pauses with the page
  if (g.hidden) {
    CancelPointer();
    SuspendAudio();
    if (g.app) {
      g.app->world().settings().Flush();
      g.app->world().progress().Flush();
    }
  } else {
    ResumeAudio();
    g.idleUntil = 0;
    if (Running()) g.app->renderer()->Invalidate();  // the page may have dropped its picture
  }
  return EM_FALSE;
}

// A lost context invalidates every GL object: the renderer is dropped at
// once and a new one is built when the context comes back.
EM_BOOL OnContextLost(int, const void*, void*) {
  WebGame& g = Game();
  g.contextLost = true;
  g.last = -1.0;
  if (g.app) g.app->AttachRenderer(nullptr);
  LogWarning("the WebGL context was lost; the game is paused until it returns");
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  Game().contextLost = false;
  Game().rebuildRenderer = true;
  return EM_TRUE;
}

GLRendererOptions RendererOptions() {
  GLRendererOptions options;
  options.present = true;
  options.resolutionScale = 0.f;  // from the canvas's pixel count, then from frame times
  options.adaptiveScale = true;
  options.bakedOcclusion = std::string(kContent) + "/occlusion.bin";  // made by `make web` (tools/bake)
  options.startEveryProgram = true;  // the GPU process builds them while the content loads
  return options;
}

bool BuildRenderer(std::string* error) {
  emscripten_webgl_make_context_current(Game().gl);
  std::unique_ptr<Renderer> renderer = CreateGLRenderer(RendererOptions(), error);
  if (!renderer) return false;
  Game().app->AttachRenderer(std::move(renderer));
  return true;
}

// The canvas's CSS size times the density: the drawing buffer's size. A new
// device ratio (a zoom, another display) chooses the density anew.
Screen CanvasPixels() {
  WebGame& g = Game();
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  if (ratio != g.deviceRatio) {
    g.deviceRatio = ratio;
    g.density.Reset(float(ratio), cssW, cssH);
  }
  const double d = g.density.value();
  return Screen{std::max(1, int(std::lround(cssW * d))), std::max(1, int(std::lround(cssH * d)))};
}

// The drawing buffer and the world's screen follow the canvas; a new size
// (a resize, a rotation) lets the game lay itself out again. True when the
// size changed.
bool FitCanvas() {
  const Screen s = CanvasPixels();
  int curW = 0, curH = 0;
  emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
  if (curW != s.width || curH != s.height) emscripten_set_canvas_element_size(kCanvas, s.width, s.height);
  World& world = Game().app->world();
  if (world.screen().width == s.width && world.screen().height == s.height) return false;
  world.screen() = s;
  return true;
}

// The page draws a line over the canvas while progress is not kept: on the
// start panel when the browser keeps no stored data at all (1), and on
// every panel while a write is refused and what changed is not saved yet
// (2: a full quota; the write is tried again and the line goes once it
// went through).
void UpdateNotice() {
  WebGame& g = Game();
  World& world = g.app->world();
  const bool refused = world.settings().refusing() || world.progress().refusing();
  const bool notKept = !world.settings().persistent() || !world.progress().persistent();
  const int notice = refused ? 2 : notKept && g.startPanel && g.startPanel->activeInHierarchy() ? 1 : 0;
  if (notice == g.noticeShown) return;
  g.noticeShown = notice;
  EM_ASM(
      {
        if (Module.onStorageNotice) Module.onStorageNotice($0);
      },
      notice);
}

// Counts distinct colours, and pure black points, on a grid over the drawn
// frame (read before the browser composites it), for the page tests'
// "something was drawn" and "the 3D shows" checks.
void ProbeCanvas() {
  const Screen s = Game().app->world().screen();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::set<uint32_t> colours;
  int black = 0;
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 16; ++gx) {
      uint8_t px[4] = {0, 0, 0, 0};
      glReadPixels((gx * 2 + 1) * s.width / 32, (gy * 2 + 1) * s.height / 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                   px);
      colours.insert(uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3]);
      if (px[0] == 0 && px[1] == 0 && px[2] == 0) ++black;
    }
  EM_ASM(
      {
        if (Module.onProbe) Module.onProbe($0, $1);
      },
      int(colours.size()), black);
}

// The page's screen-reader layer (apps/web/index.html) is told what the
// game offers a keyboard and a screen reader whenever that changes, looked at
// ten times a second: the items with their names and places, the focus and
// the announcements.
constexpr double kAccessInterval = 0.1;

void SendAccess(double now) {
  WebGame& g = Game();
  if (g.accessSentAt >= 0 && now - g.accessSentAt < kAccessInterval) return;
  g.accessSentAt = now;
  nlohmann::json j = nlohmann::json::object();
  if (g.app->hooks().fillAccess) g.app->hooks().fillAccess(g.app->world(), j);
  // The items' boxes are in the drawing buffer's pixels: the page places them
  // in CSS pixels by the density, so a new density sends them again too.
  const double ratio = g.density.value();
  std::string text = j.dump();
  if (text == g.accessSent && ratio == g.accessRatio) return;
  g.accessSent = std::move(text);
  g.accessRatio = ratio;
  EM_ASM(
      {
        if (Module.onAccess) Module.onAccess(UTF8ToString($0), $1);
      },
      g.accessSent.c_str(), ratio);
}

// Whether the system asks for less motion; the game follows it (and its
// changes) until the player chooses in the settings.
EM_JS(int, TareSystemReducedMotion, (), {
  if (typeof matchMedia != "function") return 0;
  var query = matchMedia("(prefers-reduced-motion: reduce)");
  if (!Module.reducedMotionWatched && query.addEventListener) {
    Module.reducedMotionWatched = true;
    query.addEventListener(
        "change", function(e) { _tare_system_reduced_motion(e.matches ? 1 : 0); });
  }
  return query.matches ? 1 : 0;
});

void Tick() {
  WebGame& g = Game();
  if (!g.app || g.hidden || g.contextLost) return;
  if (g.rebuildRenderer) {
    std::string error;
    g.rebuildRenderer = false;
    if (!BuildRenderer(&error)) LogError("cannot draw after the WebGL context returned: " + error);
    g.last = -1.0;
  }
  if (!Running()) return;
  const double now = emscripten_get_now() / 1000.0;
  if (g.last >= 0 && now - g.last < kMinInterval) return;
  if (FitCanvas()) g.idleUntil = 0;
  // Nothing changed on screen: no frame (and no draw call) until input, a
  // new size or the next timed work.
  if (now < g.idleUntil) return;
  if (g.last < 0) g.lastDrawn = -1.0;
  const double dt = g.last < 0 ? 1.0 / 60.0 : std::min(now - g.last, kMaxStep);
  g.last = now;
  const double before = emscripten_get_now();
  g.app->Frame(dt);
  g.frameMs += (emscripten_get_now() - before - g.frameMs) / 30.0;
  if (g.app->renderer()->drewLastFrame()) {
    if (g.lastDrawn >= 0) g.density.Update(now - g.lastDrawn, g.app->renderer()->resolutionScale());
    g.lastDrawn = now;
  }
  const double wait = g.app->IdleWait();
  g.idleUntil = wait > 0 ? now + wait : 0;
  UpdateNotice();
  SendAccess(now);
  if (g.probe && g.app->renderer()->drewLastFrame()) {
    g.probe = false;
    ProbeCanvas();
  }
  if (!g.firstFrameTold) {
    g.firstFrameTold = true;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateContext() {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.antialias = EM_FALSE;  // the renderer keeps its own framebuffer; MSAA here only halves the rate
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.alpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  // The renderer uses none of WebGL 2's extensions; asking the browser for
  // every one it offers costs the start tens of milliseconds.
  attrs.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
  // Where the browser offers it, shaders compile on its own threads while
  // the renderer starts the rest (the renderer asks how they went only once).
  if (context > 0) emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
  return context;
}

void InstallCallbacks() {
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, OnContextRestored);
}

// The first word of a driver line.
std::string CommandOf(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  return cmd;
}

int Start() {
  WebGame& g = Game();
  LaunchOptions options;
  options.contentDir = kContent;
  options.dataDir = "/tmp/tare";  // the developer screenshots' folder; the stores are the browser's
  char* fragment = TarePageFragment();
  options.link = fragment;
  std::free(fragment);
  MarkStartup("main");
  // The drawing buffer is sized before the first frame. The page made the
  // context during the downloads on its small default buffer (the runtime
  // takes that context here), so the full size is allocated once.
  const Screen canvas = CanvasPixels();
  emscripten_set_canvas_element_size(kCanvas, canvas.width, canvas.height);
  g.gl = CreateContext();
  MarkStartup("context");
  if (g.gl <= 0) {
    EM_ASM({
      if (Module.onFatal) Module.onFatal("This browser cannot run WebGL 2.");
    });
    return 1;
  }
  emscripten_webgl_make_context_current(g.gl);
  // The renderer's programs are started first: the GPU process builds them
  // while the content loads.
  std::string error;
  std::unique_ptr<Renderer> renderer = StartGLRenderer(RendererOptions(), &error);
  GameHooks hooks = MakeGameHooks();
  // The browser's stores and services in place of the desktop's files.
  PlatformParts platform;
  platform.settings = [](const GameHooks& h) { return CreateWebSettings(kSettingsKey, h.storedKeys); };
  platform.progress = [](const GameHooks& h) { return CreateWebProgress(kProgressKey, h.progressKeys); };
  platform.services = [] {
    auto services = std::make_unique<Services>(CreateWebSdk(), CreateWebVibrator(), CreateWebEventLog());
    services->SetShare(CreateWebShare());
    services->SetWorker(CreateWebWorker("maker-worker.js"));
    return services;
  };
  // The world starts at the canvas's real size, so the game manager picks the
  // field of view for this screen's aspect when the scene is created.
  options.width = canvas.width;
  options.height = canvas.height;
  g.app = std::make_unique<App>(options, hooks, std::move(platform));
  if (!g.app->Boot()) {
    EM_ASM({
      if (Module.onFatal) Module.onFatal("The game's content did not load.");
    });
    return 1;
  }
  MarkStartup("boot");
  if (!renderer || !FinishGLRenderer(*renderer, &error)) {
    EM_ASM(
        {
          if (Module.onFatal) Module.onFatal(UTF8ToString($0));
        },
        error.c_str());
    return 1;
  }
  g.app->AttachRenderer(std::move(renderer));
  MarkStartup("renderer");
  SetSystemReducedMotion(g.app->world(), TareSystemReducedMotion() != 0);
  g.driver = std::make_unique<Driver>(*g.app);
  char* address = TarePageAddress();
  editor::Links::Of(g.app->world()).SetPageAddress(address);
  editor::Links::Of(g.app->world()).SetShareSink([](const std::string& link) { TareShareLink(link.c_str()); });
  std::free(address);
  g.startPanel = g.app->world().Find("StartPanel");
  InstallCallbacks();
  emscripten_set_main_loop(Tick, 0, EM_FALSE);
  Tick();  // the first frame now, not at the next animation frame
  return 0;
}

}  // namespace

}  // namespace tare

extern "C" {

// window.tare.driver(line): the automation driver's answer to one line. The
// browser runs in real time, so commands that advance frames themselves are
// refused; pointer events, inspect and state answer as headless.
EMSCRIPTEN_KEEPALIVE const char* tare_driver(const char* line) {
  static std::string answer;
  tare::WebGame& g = tare::Game();
  const std::string text = line ? line : "";
  const std::string cmd = tare::CommandOf(text);
  if (!g.driver) {
    answer = R"({"ok":false,"error":"the game is not running"})";
  } else if (cmd == "step" || cmd == "wait" || cmd == "drag" || cmd == "tap") {
    nlohmann::json j = {
        {"ok", false},
        {"error", "'" + cmd + "' advances frames; the browser runs in real time (use pointer events)"}};
    answer = j.dump();
  } else {
    answer = g.driver->Handle(text);
  }
  return answer.c_str();
}

// The page's fragment changed (a link opened in a running game): its level
// opens once the menu is up.
EMSCRIPTEN_KEEPALIVE void tare_open_link(const char* fragment) {
  if (tare::Running() && fragment) tare::editor::Links::Of(tare::Game().app->world()).Receive(fragment);
}

// The screen-reader layer's item at `path` took the page's focus, or was
// activated (a screen reader's press, a click): the game's keyboard focus
// follows it, or the item does what Enter does there. 0 when no item has that
// path now.
EMSCRIPTEN_KEEPALIVE int tare_access_focus(const char* path) {
  tare::WebGame& g = tare::Game();
  if (!g.app || !path) return 0;
  g.idleUntil = 0;
  return tare::FocusAccessItem(g.app->world(), path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tare_access_activate(const char* path) {
  tare::WebGame& g = tare::Game();
  if (!g.app || !path) return 0;
  g.idleUntil = 0;
  tare::UserGesture();
  return tare::ActivateAccessItem(g.app->world(), path) ? 1 : 0;
}

// The system's prefers-reduced-motion changed while the page is open.
EMSCRIPTEN_KEEPALIVE void tare_system_reduced_motion(int reduce) {
  tare::WebGame& g = tare::Game();
  if (!g.app) return;
  g.idleUntil = 0;
  tare::SetSystemReducedMotion(g.app->world(), reduce != 0);
}

// window.tare.probe(): counts distinct colours and black points of the next drawn frame
// (drawn even if nothing changed).
EMSCRIPTEN_KEEPALIVE void tare_probe() {
  tare::WebGame& g = tare::Game();
  g.probe = true;
  g.idleUntil = 0;
  if (tare::Running()) g.app->renderer()->Invalidate();
}

// window.tare.framesDrawn(): pictures drawn since the start (frames whose
// picture would not change are not drawn).
EMSCRIPTEN_KEEPALIVE double tare_frames_drawn() {
  return tare::Running() ? double(tare::Game().app->renderer()->framesDrawn()) : 0.0;
}

// window.tare.pixelRatio(): the drawing buffer's pixels per CSS pixel (the
// driver's screen points are in those pixels).
EMSCRIPTEN_KEEPALIVE double tare_pixel_ratio() {
  return tare::Game().density.value();
}

// window.tare.frameMs(): milliseconds of one world frame (game, physics and
// GL calls, not the GPU's own work), smoothed.
EMSCRIPTEN_KEEPALIVE double tare_frame_ms() {
  return tare::Game().frameMs;
}

EM_JS(const char*, TareAudioState, (), {
  var state = typeof AL != "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none";
  var size = lengthBytesUTF8(state) + 1;
  var out = _malloc(size);
  stringToUTF8(state, out, size);
  return out;
});

// window.tare.audioState(): the audio context's state ("none" without sound).
EMSCRIPTEN_KEEPALIVE const char* tare_audio_state() {
  static std::string state;
  char* text = const_cast<char*>(TareAudioState());
  state = text;
  std::free(text);
  return state.c_str();
}

}  // extern "C"

int main() {
  const int code = tare::Start();
  if (code != 0) return code;
  emscripten_exit_with_live_runtime();
  return 0;
}

#endif  // __EMSCRIPTEN__
