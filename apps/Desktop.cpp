#include "apps/Desktop.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/input/Input.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/editor/EditorPanel.h"
#include "game/editor/Links.h"

namespace tare {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kDefaultWidth = 540;  // portrait; resizable
constexpr int kDefaultHeight = 960;
constexpr double kMaxStep = 0.1;  // a stall never becomes one huge step

std::string& LastGlfwError() {
  static std::string message;
  return message;
}

void OnGlfwError(int, const char* description) {
  LastGlfwError() = description ? description : "unknown error";
}

double Seconds(SteadyClock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Key names as the game reads them ("M", "Escape"); keys without one are ignored.
std::string KeyName(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, char('A' + (key - GLFW_KEY_A)));
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, char('0' + (key - GLFW_KEY_0)));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
  switch (key) {
    case GLFW_KEY_SPACE:
      return "Space";
    case GLFW_KEY_ESCAPE:
      return "Escape";
    case GLFW_KEY_ENTER:
      return "Enter";
    case GLFW_KEY_TAB:
      return "Tab";
    case GLFW_KEY_BACKSPACE:
      return "Backspace";
    case GLFW_KEY_LEFT:
      return "Left";
    case GLFW_KEY_RIGHT:
      return "Right";
    case GLFW_KEY_UP:
      return "Up";
    case GLFW_KEY_DOWN:
      return "Down";
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
      return "Shift";
    default:
      return "";
  }
}

App* AppOf(GLFWwindow* window) {
  return static_cast<App*>(glfwGetWindowUserPointer(window));
}

// The cursor in framebuffer pixels (top-left origin): the world's screen is the
// framebuffer, which is larger than the window on high-density displays.
Vec2 CursorPixels(GLFWwindow* window) {
  double x = 0, y = 0;
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetCursorPos(window, &x, &y);
  glfwGetWindowSize(window, &ww, &wh);
  glfwGetFramebufferSize(window, &fw, &fh);
  const double sx = ww > 0 ? double(fw) / ww : 1.0, sy = wh > 0 ? double(fh) / wh : 1.0;
  return {float(x * sx), float(y * sy)};
}

void QueuePointer(GLFWwindow* window, InputEvent::Type type) {
  App* app = AppOf(window);
  if (!app) return;
  InputEvent e;
  e.type = type;
  e.fromDevice = true;
  e.position = CursorPixels(window);
  app->world().input().Queue(e);
}

void OnMouseButton(GLFWwindow* window, int button, int action, int) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  QueuePointer(window, action == GLFW_PRESS ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp);
}

// A window that loses focus loses the button's release: the press ends here.
void OnFocus(GLFWwindow* window, int focused) {
  if (!focused) QueuePointer(window, InputEvent::Type::PointerCancel);
}

void OnCursor(GLFWwindow* window, double, double) {
  QueuePointer(window, InputEvent::Type::PointerMove);
}

void OnKey(GLFWwindow* window, int key, int, int action, int) {
  App* app = AppOf(window);
  const std::string name = KeyName(key);
  if (!app || name.empty() || action == GLFW_REPEAT) return;
  InputEvent e;
  e.type = action == GLFW_PRESS ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
  e.key = name;
  app->world().input().Queue(e);
}

void OnFramebufferSize(GLFWwindow* window, int width, int height) {
  App* app = AppOf(window);
  if (app && width > 0 && height > 0) app->world().screen() = Screen{width, height};
}

// The window was uncovered or resized: its picture is drawn again even if
// nothing in the scene changed.
void OnRefresh(GLFWwindow* window) {
  if (App* app = AppOf(window); app && app->renderer()) app->renderer()->Invalidate();
}

// The desktop shares through the clipboard: the text is there to paste, at
// once.
class ClipboardShare : public ShareBridge {
 public:
  explicit ClipboardShare(GLFWwindow* window) : window_(window) {}
  void Share(const std::string& text) override {
    glfwSetClipboardString(window_, text.c_str());
    outcome_ = ShareOutcome::kCopied;
  }
  ShareOutcome outcome() override { return outcome_; }

 private:
  GLFWwindow* window_;
  ShareOutcome outcome_ = ShareOutcome::kNone;
};

// One frame per loop pass: events, the world's frame (which draws into the
// window's back buffer when anything on screen changed), the swap, then a
// sleep out to the target frame time. While nothing changes the loop waits
// for events instead, up to the next timed work (App::IdleWait), so an idle
// window costs next to nothing.
//
// TARE_FIRST_FRAME_EXIT set: the first frame on screen prints how long after
// the start it came (MillisecondsSinceStart) and ends the run; the cold-start
// benchmark times it so.
int RunWindow(GLFWwindow* window, App& app, std::unique_ptr<Renderer> renderer) {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window, &fw, &fh);
  if (fw > 0 && fh > 0) app.world().screen() = Screen{fw, fh};
  app.AttachRenderer(std::move(renderer));
  // The editor's SAVE writes into the content the game plays, for the designers.
  EditorPanel::SetSaveFolder(app.world(),
                             app.options().contentDir.empty() ? DefaultContentDir() : app.options().contentDir);
  // A level's link goes to the clipboard, to paste where the player likes.
  editor::Links::Of(app.world()).SetShareSink([window](const std::string& link) {
    glfwSetClipboardString(window, link.c_str());
  });
  app.world().services().SetShare(std::make_unique<ClipboardShare>(window));
  const bool reportFirstFrame = std::getenv("TARE_FIRST_FRAME_EXIT") != nullptr;
  glfwSetWindowUserPointer(window, &app);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetWindowFocusCallback(window, OnFocus);
  glfwSetKeyCallback(window, OnKey);
  glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
  glfwSetWindowRefreshCallback(window, OnRefresh);

  double dt = 1.0 / 100.0;  // the first frame's step
  SteadyClock::time_point last{};
  while (!glfwWindowShouldClose(window)) {
    const double wait = app.IdleWait();
    if (wait > 0)
      glfwWaitEventsTimeout(wait);
    else
      glfwPollEvents();
    const SteadyClock::time_point start = SteadyClock::now();
    if (last != SteadyClock::time_point{}) dt = std::min(Seconds(start - last), kMaxStep);
    last = start;
    app.Frame(dt);
    if (app.renderer()->drewLastFrame()) {
      glfwSwapBuffers(window);
      if (reportFirstFrame) {
        glFinish();
        std::printf("tare: first frame %.1f ms after start\n", MillisecondsSinceStart());
        break;
      }
    }
    const int fps = std::clamp(app.world().clock().targetFrameRate, 1, 100);
    const double remaining = 1.0 / fps - Seconds(SteadyClock::now() - start);
    if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
  }
  glfwSetWindowUserPointer(window, nullptr);  // late callbacks find no app
  return 0;
}

}  // namespace

// The window and its GL context (shaders compiling) come up on this thread
// while the content loads on another, and then the UI's icons and font
// (PrepareUiAssets): App::Boot touches nothing of the window's, and the first
// frame waits for both.
int RunDesktop(LaunchOptions options, const GameHooks& hooks) {
  options.headless = false;
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    std::fprintf(stderr,
                 "tare: cannot open a window (%s).\n"
                 "      Without a display, run headless: tare --headless --driver\n",
                 LastGlfwError().c_str());
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  // The desktop entry's StartupWMClass: the window is shown under the menu's
  // name and icon.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, TARE_APP_ID);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "tare");
  if (!options.sizeGiven) {
    options.width = kDefaultWidth;
    options.height = kDefaultHeight;
  }
  App app(options, hooks);  // the world starts at the window's size
  bool booted = false;
  GLRendererOptions gl;
  gl.present = true;
  gl.resolutionScale = 0.f;  // from the window's pixel count, then from frame times
  gl.adaptiveScale = true;
  std::thread boot([&app, &booted, fontPath = gl.fontPath] {
    booted = app.Boot();
    if (booted) PrepareUiAssets(fontPath, &app.world());
    MarkStartup("boot thread");
  });
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, "Tare", nullptr, nullptr);
  MarkStartup("window");
  std::unique_ptr<Renderer> renderer;
  std::string error;
  if (window) {
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);  // the loop keeps its own frame rate
    renderer = CreateGLRenderer(gl, &error);
    MarkStartup("renderer");
  }
  boot.join();
  MarkStartup("joined");
  int code = 1;
  if (!window)
    std::fprintf(stderr, "tare: cannot open a GL ES 3 window (%s).\n", LastGlfwError().c_str());
  else if (!renderer)
    std::fprintf(stderr, "tare: cannot draw in the window: %s\n", error.c_str());
  else if (booted)
    code = RunWindow(window, app, std::move(renderer));
  renderer.reset();
  if (booted) app.AttachRenderer(nullptr);  // its GL objects go while the context is there
  if (window) glfwDestroyWindow(window);
  glfwTerminate();
  return code;
}

}  // namespace tare
