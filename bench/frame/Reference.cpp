/*
 * Draws a fixed scene of lit vases under a layer of flat quads, cheap to repeat and the same on
 * each run, so that its frames can be timed. Init links the programs, builds one vase that all the
 * model matrices share, and makes a depth-only shadow target; it must succeed before the first
 * Frame. Frame turns the first vase if asked, refreshes the shadow map when it is out of date,
 * then draws vases and quads into the caller's framebuffer. The matrices, the turn angle, the
 * shadow map and the quad buffer carry over from one frame to the next. Init, Frame and the
 * destructor need the same GL context current.
 */
#include "bench/frame/Reference.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Math.h"

namespace tare::bench {

namespace {

constexpr int kMeshes = 40, kColumns = 5;
constexpr int kSegments = 36;  // 36 x (6 bands x 2 + 2 pole fans) = 504 triangles
constexpr int kQuads = 200;
constexpr int kShadowSize = 512;
const Vec3 kCameraPos{9.93f, 16.5f, 3.4f};
const Vec3 kCameraEuler{48.f, 0.f, 0.f};
const Vec3 kLightEuler{50.f, 330.f, 0.f};
constexpr float kFov = 22.f;

// A closed vase: radius and height of each ring, bottom pole to top pole.
const float kProfile[][2] = {{0.f, 0.f},    {0.17f, 0.02f}, {0.26f, 0.1f},  {0.28f, 0.22f}, {0.22f, 0.38f},
                             {0.13f, 0.5f}, {0.12f, 0.58f}, {0.14f, 0.64f}, {0.f, 0.65f}};
// Nine rings of kSegments + 1 vertices make 9 x 37 = 333 vertices, well inside the 16-bit indices
// that Lathe writes. Lathe knows a pole by its radius of exactly 0.
constexpr int kRings = sizeof kProfile / sizeof kProfile[0];

// The #version directive must be the very first characters of an ES 3.00 shader, so the text
// starts right after the bracket. mat3(uModel) is enough for normals because the model matrices
// only turn and move; a non-uniform scale would need the inverse transpose.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel, uViewProj, uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vShadow;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vNormal = mat3(uModel) * aNormal;
  vWorld = w.xyz;
  vShadow = uLightViewProj * w;
  gl_Position = uViewProj * w;
})";

const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vShadow;
uniform vec3 uColor, uLightDir, uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadows;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  float shadow = 1.0;
  if (uShadows > 0.5) {
    vec3 c = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    shadow = texture(uShadowMap, vec3(c.xy, c.z - 0.002));
  }
  float ndl = dot(n, uLightDir);
  float wrap = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
  vec3 ambient = mix(vec3(0.28, 0.26, 0.25), vec3(0.46, 0.48, 0.53), n.y * 0.5 + 0.5);
  vec3 h = normalize(uLightDir + normalize(uCameraPos - vWorld));
  float spec = max(dot(n, h), 0.0);
  spec *= spec; spec *= spec; spec *= spec; spec *= spec; spec *= spec;
  float lit = mix(1.0, shadow, 0.55);
  outColor = vec4(uColor * (ambient + wrap * lit * 0.62) + spec * 0.15 * lit, 1.0);
})";

const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); })";

// ES needs a fragment shader to link a program; this one is empty because the depth is written
// without it.
const char* kShadowFs = R"(#version 300 es
void main() {})";

// Positions are pixels from the top left with y down: (0, 0) becomes (-1, 1) and uScreen becomes
// (1, -1).
const char* kQuadVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = vec4(aPos / uScreen * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
})";

// A rounded box from a distance: half size 0.35 plus corner radius 0.15 fills the quad. Mid-edge d
// is 0, so alpha is 0.5 x 0.6 = 0.3; at the centre d is -0.15 and alpha 0.6. Inside, d is constant
// and fwidth is 0, which the 1e-5 keeps from being a divisor. Colour leaves multiplied by alpha,
// as the blend function in Frame expects.
const char* kQuadFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
out vec4 outColor;
void main() {
  vec2 q = abs(vUv - 0.5) - 0.35;
  float d = length(max(q, 0.0)) - 0.15;
  float a = clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0) * 0.6;
  outColor = vec4(vec3(0.95, 0.93, 0.9) * a, a);
})";

// The compile status is not read here: a shader that did not compile makes the link fail, and Link
// reports that.
GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    *error = std::string("reference shader: ") + log;
  }
  return ok ? p : 0;
}

// Appends position and normal, six floats a vertex, ring by ring, with indices that count from 0,
// so both vectors must come in empty.
void Lathe(std::vector<float>* vertices, std::vector<uint16_t>* indices) {
  for (int j = 0; j < kRings; ++j) {
    // The slope comes from the rings on either side, or from one side at the poles. Turned by a
    // right angle it points outward: the bottom pole has dr 0.17 and dy 0.02, so its normal points
    // almost straight down.
    const int a = j > 0 ? j - 1 : j, b = j + 1 < kRings ? j + 1 : j;
    const float dr = kProfile[b][0] - kProfile[a][0], dy = kProfile[b][1] - kProfile[a][1];
    const Vec2 n = glm::normalize(Vec2(dy, -dr));
    // The last vertex of a ring repeats the first one's place, so a segment can use i + 1 without
    // wrapping round.
    for (int i = 0; i <= kSegments; ++i) {
      const float t = 2.f * 3.14159265f * float(i) / float(kSegments);
      const float c = std::cos(t), s = std::sin(t);
      vertices->insert(vertices->end(),
                       {kProfile[j][0] * c, kProfile[j][1], kProfile[j][0] * s, n.x * c, n.y, n.x * s});
    }
  }
  // A band next to a pole is one triangle per segment.
  const int row = kSegments + 1;
  for (int j = 0; j + 1 < kRings; ++j)
    for (int i = 0; i < kSegments; ++i) {
      const uint16_t q = uint16_t(j * row + i);
      // At a pole the ring's vertices coincide, so the triangle with two corners there would have
      // no area and is left out. The order kept is clockwise seen from outside in this left-handed
      // space, which Frame's front face setting relies on.
      if (kProfile[j + 1][0] > 0.f)
        indices->insert(indices->end(), {q, uint16_t(q + row), uint16_t(q + row + 1)});
      if (kProfile[j][0] > 0.f) indices->insert(indices->end(), {q, uint16_t(q + row + 1), uint16_t(q + 1)});
    }
}

// Five columns along x and eight rows along z: mesh 7 is column 2, row 1, so x = 10.0 and z =
// 12.4.
Mat4 Model(int i, float angle) {
  const float x = 8.2f + float(i % kColumns) * 0.9f, z = 11.4f + float(i / kColumns) * 1.0f;
  return glm::rotate(glm::translate(Mat4(1.f), Vec3(x, 4.5f, z)), angle, Vec3(0, 1, 0));
}

// The three cycles of 7, 5 and 3 repeat together only after 105 meshes, so the 40 colours all
// differ.
Vec3 Colour(int i) {
  return {0.35f + 0.09f * float(i % 7), 0.4f + 0.1f * float(i % 5), 0.45f + 0.15f * float(i % 3)};
}

// Used by both the shadow pass and the mesh pass, which must agree on the matrix or the shadows
// shift. The box is 12 units wide, about 0.023 units a texel; depth runs from -1 to 1, which the
// mesh shader maps to 0 to 1.
Mat4 LightViewProj(Vec3* toLight) {
  const Vec3 forward = QuatFromEuler(kLightEuler) * Vec3(0, 0, 1);
  *toLight = -forward;
  const Vec3 centre{10.f, 5.f, 16.f};
  const Mat4 view = glm::lookAtLH(centre - forward * 15.f, centre, Vec3(0, 1, 0));
  return glm::orthoLH_NO(-6.f, 6.f, -6.f, 6.f, 1.f, 30.f) * view;
}

}  // namespace

// Builds the vase on the CPU and counts it, so it needs no GL context: 1512 indices / 3 = 504.
int ReferenceScene::TrianglesPerMesh() {
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  Lathe(&vertices, &indices);
  return int(indices.size() / 3);
}

// GL ignores the name 0, so a scene whose Init stopped early can be destroyed too. The context
// must outlive the scene.
ReferenceScene::~ReferenceScene() {
  glDeleteProgram(meshProgram_);
  glDeleteProgram(shadowProgram_);
  glDeleteProgram(quadProgram_);
  const GLuint vaos[] = {meshVao_, quadVao_};
  glDeleteVertexArrays(2, vaos);
  const GLuint buffers[] = {meshVbo_, meshIbo_, quadVbo_};
  glDeleteBuffers(3, buffers);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
}

bool ReferenceScene::Init(bool shadows, std::string* error) {
  shadows_ = shadows;
  meshProgram_ = Link(kMeshVs, kMeshFs, error);
  shadowProgram_ = Link(kShadowVs, kShadowFs, error);
  quadProgram_ = Link(kQuadVs, kQuadFs, error);
  // All three links run before this test, so with several failures the error holds the last one.
  if (!meshProgram_ || !shadowProgram_ || !quadProgram_) return false;
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  Lathe(&vertices, &indices);
  indexCount_ = GLsizei(indices.size());
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glGenBuffers(1, &meshVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &meshIbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The vertex array records the buffer bound at this moment, so the bind has to come first.
  // Stride 24 is six floats; the normal starts at byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  // This buffer gets its contents in the first Frame, when the width is known.
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  glBindVertexArray(0);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // The default minifying filter wants mipmaps, and there is one level. ES 3 allows linear
  // filtering of a depth texture only with the compare mode on; a lookup then returns a filtered
  // comparison result, not a depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  models_.resize(size_t(kMeshes) * 16);
  for (int i = 0; i < kMeshes; ++i) {
    const Mat4 m = Model(i, float(i));
    std::copy_n(glm::value_ptr(m), 16, &models_[size_t(i) * 16]);
  }
  return true;
}

void ReferenceScene::DrawShadow() {
  Vec3 toLight;
  const Mat4 lightViewProj = LightViewProj(&toLight);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glEnable(GL_DEPTH_TEST);
  // glClear obeys the depth mask, so writing must be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uLightViewProj"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProj));
  const GLint model = glGetUniformLocation(shadowProgram_, "uModel");
  glBindVertexArray(meshVao_);
  for (int i = 0; i < kMeshes; ++i) {
    glUniformMatrix4fv(model, 1, GL_FALSE, &models_[size_t(i) * 16]);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
  }
  shadowDrawn_ = true;
}

void ReferenceScene::Frame(int w, int h, GLuint target, bool moving) {
  if (moving) {
    angle_ += 0.05f;
    const Mat4 m = Model(0, angle_);
    std::copy_n(glm::value_ptr(m), 16, models_.data());
  }
  // A still scene keeps its map after the first draw. This runs before the target is bound because
  // DrawShadow changes the framebuffer and viewport.
  if (shadows_ && (moving || !shadowDrawn_)) DrawShadow();
  Vec3 toLight;
  const Mat4 lightViewProj = LightViewProj(&toLight);
  // The camera's inverse: move the world by -kCameraPos, then undo the rotation, whose inverse is
  // the conjugate for a unit quaternion.
  const Mat4 view =
      glm::mat4_cast(glm::conjugate(QuatFromEuler(kCameraEuler))) * glm::translate(Mat4(1.f), -kCameraPos);
  // The field of view is vertical, and h is a divisor here, so it must be above 0.
  const Mat4 viewProj = glm::perspectiveLH_NO(kFov * kDegToRad, float(w) / float(h), 0.3f, 200.f) * view;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  glClearColor(0.62f, 0.78f, 0.88f, 1.f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(meshProgram_);
  auto loc = [&](const char* n) { return glGetUniformLocation(meshProgram_, n); };
  glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glUniform3fv(loc("uLightDir"), 1, glm::value_ptr(toLight));
  glUniform3fv(loc("uCameraPos"), 1, glm::value_ptr(kCameraPos));
  // Without shadows the map is never drawn, and this switch keeps the shader from reading it.
  glUniform1f(loc("uShadows"), shadows_ ? 1.f : 0.f);
  glUniform1i(loc("uShadowMap"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  const GLint model = loc("uModel"), colour = loc("uColor");
  glBindVertexArray(meshVao_);
  for (int i = 0; i < kMeshes; ++i) {
    glUniformMatrix4fv(model, 1, GL_FALSE, &models_[size_t(i) * 16]);
    glUniform3fv(colour, 1, glm::value_ptr(Colour(i)));
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  // 200 quads of an eighteenth of the width (a third of the screen in all), on
  // a 10 x 20 grid over the screen: about what the game's labels, buttons and
  // glyphs cover.
  glBindVertexArray(quadVao_);
  // A vertex array does not restore the GL_ARRAY_BUFFER binding, and the upload below needs it.
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  // The width alone decides a rebuild, so a scene must keep one height for each width. In the
  // bench the rebuild after a size change falls in the untimed warm-up frames.
  if (quadWidth_ != w) {
    quadWidth_ = w;
    std::vector<float> q;
    // At 540 x 960 a quad is 30 pixels wide on steps of 54 and 48, so quad 37 (column 7, row 3)
    // starts at (378, 144).
    const float s = float(w) / 18.f, dx = float(w) / 10.f, dy = float(h) / 20.f;
    for (int i = 0; i < kQuads; ++i) {
      const float x = float(i % 10) * dx, y = float(i / 10) * dy;
      const float c[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const auto& k : c) q.insert(q.end(), {x + k[0] * s, y + k[1] * s, k[0], k[1]});
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(q.size() * sizeof(float)), q.data(), GL_STATIC_DRAW);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(quadProgram_);
  glUniform2f(glGetUniformLocation(quadProgram_, "uScreen"), float(w), float(h));
  glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace tare::bench
