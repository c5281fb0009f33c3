// The cold-start yardstick: a window like the game's (GLFW, GL ES 3.0,
// 540 x 960) that draws the reference scene once, then reports how long after
// the process started that frame was on screen, and exits.
//   tare_frame_bench --reference-window
// TARE_START_NS (wall-clock nanoseconds, set by the launcher just before it
// starts the process) marks the start; without it, the time main() began.

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/frame/Reference.h"
#include "engine/platform/Platform.h"

namespace tare::bench {

int RunReferenceWindow() {
  if (!glfwInit()) {
    std::fprintf(stderr, "tare_frame_bench: no display for the reference window\n");
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* window = glfwCreateWindow(540, 960, "Reference", nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "tare_frame_bench: cannot open a GL ES 3 window\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(0);
  int code = 0;
  {
    ReferenceScene scene;
    std::string error;
    if (scene.Init(true, &error)) {
      int w = 0, h = 0;
      glfwGetFramebufferSize(window, &w, &h);
      glfwPollEvents();
      scene.Frame(w, h, 0, false);
      glfwSwapBuffers(window);
      glFinish();
      std::printf("first frame %.1f ms after start\n", tare::MillisecondsSinceStart());
    } else {
      std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
      code = 1;
    }
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return code;
}

}  // namespace tare::bench
