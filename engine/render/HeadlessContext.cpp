// An EGL surfaceless GL ES 3 context: pictures without a window or an X server.
// There is no default framebuffer; the renderer draws into its own.

#include "engine/render/Render.h"

#include <cstdio>
#include <string>

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

namespace tare {

#ifdef __EMSCRIPTEN__

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::Create(std::string* error) {
  if (error) *error = "no headless GL context in the browser";
  return nullptr;
}

HeadlessGLContext::~HeadlessGLContext() = default;
bool HeadlessGLContext::MakeCurrent() {
  return false;
}

#else

namespace {

std::string EglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
  return buf;
}

// The surfaceless platform needs no display server; fall back to the default
// display where the extension is missing.
EGLDisplay OpenDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  const bool surfaceless =
      clientExtensions &&
      std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string::npos;
  if (getPlatformDisplay && surfaceless)
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::Create(std::string* error) {
  std::string err;
  EGLDisplay display = OpenDisplay();
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    if (error) *error = EglError("opening an EGL display");
    return nullptr;
  }
  std::unique_ptr<HeadlessGLContext> ctx(new HeadlessGLContext);
  ctx->display_ = display;
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(display, configAttribs, &config, 1, &count)) {
    if (error) *error = EglError("choosing a GL ES 3 configuration");
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context =
      eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    if (error) *error = EglError("creating a GL ES 3 context");
    return nullptr;
  }
  ctx->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    if (error) *error = EglError("making the surfaceless context current");
    return nullptr;
  }
  return ctx;
}

bool HeadlessGLContext::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

HeadlessGLContext::~HeadlessGLContext() {
  if (!display_) return;
  EGLDisplay display = static_cast<EGLDisplay>(display_);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
  // The display stays initialised for the life of the process: terminating it
  // unloads the driver, whose leftover allocations then read as leaks, and it
  // would pull the display from under any other context.
}

#endif

}  // namespace tare
