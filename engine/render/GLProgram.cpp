// Shader programs: compiled, linked and their uniform locations cached.

#include <glm/gtc/type_ptr.hpp>

#include <GLES3/gl3.h>

#include "engine/render/GLLocal.h"

namespace tare::render {

namespace {

// The compile status is not read here, since asking could make the driver wait; a failed compile
// shows up as a failed link in Finish.
GLuint StartShader(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

std::string ShaderLog(GLuint s) {
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  return log;
}

}  // namespace

Program::~Program() {
  if (vs_) glDeleteShader(vs_);
  if (fs_) glDeleteShader(fs_);
  if (id_) glDeleteProgram(id_);
}

void Program::Start(const ShaderSource& src) {
  // A second Start changes nothing, even with other sources, so the cached locations always belong
  // to one link.
  if (id_) return;
  vs_ = StartShader(GL_VERTEX_SHADER, src.vertex);
  fs_ = StartShader(GL_FRAGMENT_SHADER, src.fragment);
  id_ = glCreateProgram();
  glAttachShader(id_, vs_);
  glAttachShader(id_, fs_);
  glLinkProgram(id_);
}

bool Program::Finish(std::string* error) {
  if (finished_) return linked_;
  finished_ = true;
  if (!id_) {
    if (error) *error = "shader program was never started";
    return false;
  }
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  linked_ = ok != 0;
  if (!linked_ && error) *error = FailureLog();
  glDetachShader(id_, vs_);
  glDetachShader(id_, fs_);
  glDeleteShader(vs_);
  glDeleteShader(fs_);
  vs_ = fs_ = 0;
  if (linked_) CacheLocations();
  return linked_;
}

// Every uniform's location, asked once here: in a browser the first question
// about a program waits for everything drawn before it, which a frame that
// has drawn its shadow map would feel.
void Program::CacheLocations() {
  GLint count = 0;
  glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id_, GLuint(i), GLsizei(sizeof name), &length, &size, &type, name);
    std::string n(name, size_t(std::max<GLsizei>(0, length)));
    if (const size_t bracket = n.find('['); bracket != std::string::npos) n.resize(bracket);  // an array's first
    locations_[n] = glGetUniformLocation(id_, n.c_str());
  }
}

// Asked only after a failed link: the stage that did not compile, or the link.
std::string Program::FailureLog() const {
  GLint ok = 0;
  glGetShaderiv(vs_, GL_COMPILE_STATUS, &ok);
  if (!ok) return "vertex shader: " + ShaderLog(vs_);
  glGetShaderiv(fs_, GL_COMPILE_STATUS, &ok);
  if (!ok) return "fragment shader: " + ShaderLog(fs_);
  char log[2048] = {};
  glGetProgramInfoLog(id_, sizeof log, nullptr, log);
  return std::string("shader link: ") + log;
}

GLint Program::Loc(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // A name without an active uniform caches -1, which glUniform calls silently ignore.
  return locations_[name] = glGetUniformLocation(id_, name);
}

// glUniform writes to the program in use, so this one must be current before any Set.
void Program::Set(const char* n, Vec2 v) {
  glUniform2fv(Loc(n), 1, glm::value_ptr(v));
}
void Program::Set(const char* n, Vec3 v) {
  glUniform3fv(Loc(n), 1, glm::value_ptr(v));
}
void Program::Set(const char* n, Vec4 v) {
  glUniform4fv(Loc(n), 1, glm::value_ptr(v));
}
void Program::Set(const char* n, const glm::mat3& m) {
  glUniformMatrix3fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::Set(const char* n, const Mat4& m) {
  glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace tare::render
