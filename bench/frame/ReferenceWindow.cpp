// The start-up yardsticks:
// - a window like the game's (GLFW, GL ES 3.0, 540 x 960) that draws the
//   reference scene once, then reports how long after the process started
//   that frame was on screen, and exits (tare_frame_bench --reference-window;
//   TARE_START_NS, wall-clock nanoseconds set by the launcher just before it
//   starts the process, marks the start; without it, the time main() began);
// - the headless memory yardstick: an offscreen GL ES 3 context (EGL, as the
//   game's headless runs make) that draws the reference scene once at
//   1080 x 1920 and reads the picture back, as a screenshot does
//   (tare_frame_bench --reference-headless). Its peak memory is the driver's
//   and a scene's, with nothing of a game.

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame/Reference.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"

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

int RunReferenceHeadless() {
  std::string error;
  std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(&error);
  if (!context) {
    std::fprintf(stderr, "tare_frame_bench: no headless GL context (%s)\n", error.c_str());
    return 1;
  }
  const int w = 1080, h = 1920;
  GLuint fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  int code = 0;
  {
    ReferenceScene scene;
    if (scene.Init(true, &error)) {
      scene.Frame(w, h, fbo, false);
      std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      std::printf("reference drawn at %dx%d\n", w, h);
    } else {
      std::fprintf(stderr, "tare_frame_bench: %s\n", error.c_str());
      code = 1;
    }
  }
  const GLuint rbs[] = {color, depth};
  glDeleteRenderbuffers(2, rbs);
  glDeleteFramebuffers(1, &fbo);
  return code;
}

}  // namespace tare::bench
