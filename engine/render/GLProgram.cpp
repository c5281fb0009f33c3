// Shader programs: compiled, linked and their uniform locations cached.

#include <glm/gtc/type_ptr.hpp>

#include <GLES3/gl3.h>

#include "engine/render/GLLocal.h"

namespace tare::render {

namespace {

GLuint CompileShader(GLenum type, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(s);
  return 0;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::Build(const ShaderSource& src, std::string* error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, src.vertex, error);
  GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, src.fragment, error) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok) return true;
  char log[2048] = {};
  glGetProgramInfoLog(id_, sizeof log, nullptr, log);
  *error = std::string("shader link: ") + log;
  return false;
}

GLint Program::Loc(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  return locations_[name] = glGetUniformLocation(id_, name);
}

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
