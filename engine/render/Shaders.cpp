// GLSL ES 3.00 sources (the WebGL2 subset). One mesh shader source serves
// every material kind: the kind's statements (MaterialKind::fragment) go
// into its main(); the kind-specific material floats arrive in uParams.

#include <algorithm>
#include <iterator>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

// GLSL wants #version ahead of everything else, so Join puts this before any define. Fragment
// shaders in ES have no default float precision, and without the second line their float
// declarations would not compile.
const char* kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// uFlatten presses heights towards uBoundsMin.y, so the base stays put: with the minimum at 0 and
// uFlatten at 0.25, a vertex at height 2 lands at 1.5. vLocal keeps the unpressed position, so a
// kind's pattern does not slide as the mesh flattens. Only the shadow lookup is moved along the
// normal, to keep a surface from shadowing itself; gl_Position uses the unmoved point.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uBoundsMin;
uniform float uFlatten;  // fraction of the height pressed down (ice melting)
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
out vec4 vShadow;
void main() {
  vec3 p = aPos;
  p.y = uBoundsMin.y + (p.y - uBoundsMin.y) * (1.0 - uFlatten);
  vec4 world = uModel * vec4(p, 1.0);
  vNormal = normalize(uNormalMatrix * aNormal);
  vWorld = world.xyz;
  vLocal = aPos;
  vColor = aColor;
  vShadow = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Ends inside an open main(), with n and base ready for the kind's statements. They must write
// outColor and must not return early, because the tail blends the glow into it and closes the
// brace. Shadow() caps depth at 0.9999, so a point past the light's far plane still passes against
// a stored 1.0. In Light(), four squarings give power 16 and the last line squares once more while
// applying gloss and shadow. Full shadow keeps 0.35 of the wrapped diffuse, so shaded sides retain
// some form.
const char* kMeshFragmentHead = R"(
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform float uShadowStrength;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowSpread;  // the taps' spacing, in map units
uniform vec4 uParams;
uniform vec4 uParams2;
uniform vec3 uBoundsMin;
uniform vec3 uBoundsMax;
uniform float uTime;
uniform vec4 uGlow;  // presentation: rgb, strength
out vec4 outColor;

// Four filtered taps (each compares four texels and blends them) on a
// rotated grid: a penumbra a few texels wide, so the map's texels never show
// as steps along a shadow's edge. Outside the map is lit.
float Shadow() {
#if defined(NO_SHADOWS)
  return 1.0;
#else
  vec3 c = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  float z = min(c.z, 0.9999);
  vec2 t = vec2(uShadowSpread);
  float s = texture(uShadowMap, vec3(c.xy + vec2(-0.75, -0.25) * t, z));
  s += texture(uShadowMap, vec3(c.xy + vec2(0.25, -0.75) * t, z));
  s += texture(uShadowMap, vec3(c.xy + vec2(0.75, 0.25) * t, z));
  s += texture(uShadowMap, vec3(c.xy + vec2(-0.25, 0.75) * t, z));
  vec2 edge = step(vec2(0.0), c.xy) * step(c.xy, vec2(1.0));
  return mix(1.0, s * 0.25, edge.x * edge.y);
#endif
}

// Soft light: a hemisphere ambient, wrapped diffuse and a faint highlight.
vec3 Light(vec3 albedo, vec3 n, float gloss, float shadow) {
  float ndl = dot(n, uLightDir);
  float wrap = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
  float lit = mix(1.0, shadow, uShadowStrength) * smoothstep(-0.2, 0.15, ndl);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 h = normalize(uLightDir + v);
  // A highlight of power 32 by squaring (pow is slow on software GL).
  float spec = max(dot(n, h), 0.0);
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= spec * gloss * lit;
  return albedo * (ambient + uLightColor * wrap * mix(0.35, 1.0, lit) * 0.62) + uLightColor * spec * 0.5;
}

float Hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float Noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  float near = mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),
                   mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y);
  float far = mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                  mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(near, far, f.z);
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = uColor * vColor;
)";

// The kind's statements go here, then the tail.
const char* kMeshFragmentTail = R"(
  // A soft outline: strongest where the surface turns away from the eye.
  float rim = 1.0 - abs(dot(n, normalize(uCameraPos - vWorld)));
  outColor.rgb = mix(outColor.rgb, uGlow.rgb, uGlow.a * (0.2 + 0.6 * rim * rim));
}
)";

// The glow of a glowing mesh: the mesh stretched in clip space about the
// centre of its picture (`uStretch` per axis), its depth taken `uPull` world
// units nearer the eye along the line of sight, which leaves it where it is
// in the picture.
const char* kGlowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uPull;
uniform vec2 uCenter;
uniform vec2 uStretch;
void main() {
  vec3 world = (uModel * vec4(aPos, 1.0)).xyz;
  vec3 toEye = uEye - world;
  world += toEye * min(uPull / max(length(toEye), 1e-3), 0.5);
  vec4 clip = uViewProj * vec4(world, 1.0);
  clip.xy = (uCenter + (clip.xy / clip.w - uCenter) * uStretch) * clip.w;
  gl_Position = clip;
}
)";

// Writes uGlow untouched, without the multiplication by alpha that the particle and UI shaders do,
// so the blend state has to suit the value the caller sets.
const char* kGlowFragment = R"(
uniform vec4 uGlow;
out vec4 outColor;
void main() { outColor = uGlow; }
)";

// The mesh shader looks its shadow up through uLightViewProj too. Both passes need the same
// matrix, or the lookups land on the wrong texels.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// There is no colour output: the pass leaves only the depth that rasterisation writes.
const char* kShadowFragment = R"(
void main() {}
)";

// Turns the corner by the angle and lays it along uRight and uUp, so the quad faces the camera.
// Corners run from -1 to 1 and are scaled by half the size: size 2 at angle 0 puts corner (1, 1)
// one unit along each axis. vCorner is passed on unrotated, as the fragment shader measures its
// falloff in the quad's own frame.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aSizeAngle;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec4 vColor;
out vec2 vCorner;
void main() {
  float c = cos(aSizeAngle.y), s = sin(aSizeAngle.y);
  vec2 k = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aSizeAngle.x * 0.5;
  vColor = aColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aCentre + uRight * k.x + uUp * k.y, 1.0);
}
)";

// The round falloff is (1 - r²)²: 1 at the centre, 0.5625 halfway out and 0 at the rim, so the
// discard leaves no visible edge. Colour leaves multiplied by alpha, so blending must not multiply
// by it again.
const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
uniform float uSquare;
out vec4 outColor;
void main() {
  float a;
  if (uSquare > 0.5) {
    a = 1.0;
  } else {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    a = (1.0 - r2) * (1.0 - r2);
  }
  a *= vColor.a;
  outColor = vec4(vColor.rgb * a, a);
}
)";

// One triangle over the whole target (no vertex buffer): the 3D picture,
// scaled with linear filtering.
const char* kCompositeVertex = R"(
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// An overlay of colour c and opacity a folds into uMul = 1 - a and uAdd = c * a, which saves a
// blended full-screen pass. Half-opaque white is 0.5 and 0.5.
const char* kCompositeFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
uniform float uMul;  // the folded overlay: colour * uMul + uAdd
uniform vec3 uAdd;
out vec4 outColor;
void main() { outColor = vec4(texture(uScene, vUV).rgb * uMul + uAdd, 1.0); }
)";

// Premultiplied output. Shapes are measured in the rect's own units (pixels on
// screen, canvas units in the world); edges are antialiased with fwidth.
const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aCell;
uniform mat4 uTransform;
out vec4 vColor;
out vec2 vUV;
flat out vec4 vShape;
flat out vec4 vCell;
void main() {
  vColor = aColor;
  vUV = aUV;
  vShape = aShape;
  vCell = aCell;
  gl_Position = uTransform * vec4(aPos, 1.0);
}
)";

const char* kUiFragment = R"(
in vec4 vColor;
in vec2 vUV;
flat in vec4 vShape;  // mode, radius (or icon aspect, or text weight), rect width, rect height
flat in vec4 vCell;   // icon cell in the sprite atlas: u, v (top), width, height
uniform sampler2D uSprites;
uniform sampler2D uFont;
out vec4 outColor;

float Cover(float d) {
  float w = max(fwidth(d), 1e-5);
  return clamp(0.5 - d / w, 0.0, 1.0);
}

float RoundedBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// One program per family of modes (software GL runs every branch of a shader,
// so each pixel pays only for its own shape).
void main() {
  vec2 size = max(vShape.zw, vec2(1e-4));
  vec4 c = vColor;
  float a = 1.0;
  vec3 shade = vec3(1.0);
#if defined(UI_ROUNDED)
  int mode = int(vShape.x + 0.5);
  vec2 p = (vUV - 0.5) * size;
  float r = mode == 5 ? min(size.x, size.y) * 0.5 : min(vShape.y, min(size.x, size.y) * 0.5);
  a = Cover(RoundedBox(p, size * 0.5, r));
  if (mode == 6) {
    float lip = size.y * 0.1;
    shade = vec3(mix(0.78, 1.0, clamp((p.y + size.y * 0.5 - lip) / max(fwidth(p.y), 1e-5) + 0.5, 0.0, 1.0)));
  }
#elif defined(UI_ELLIPSE)
  vec2 q = (vUV - 0.5) * 2.0;
  a = Cover((length(q) - 1.0) * min(size.x, size.y) * 0.5);
#elif defined(UI_ICON)
  // Aspect-fit the icon into the rect, centred.
  float rectAspect = size.x / size.y;
  float iconAspect = vShape.y;
  vec2 scale = rectAspect > iconAspect ? vec2(iconAspect / rectAspect, 1.0)
                                       : vec2(1.0, rectAspect / iconAspect);
  vec2 t = (vUV - 0.5) / scale + 0.5;
  vec4 tex = texture(uSprites, vCell.xy + vec2(t.x, 1.0 - t.y) * vCell.zw);
  vec2 inside = step(vec2(0.0), t) * step(t, vec2(1.0));
  tex *= inside.x * inside.y;
  outColor = vec4(tex.rgb * c.rgb * c.a, tex.a * c.a);
  return;
#elif defined(UI_TEXT)
  float d = texture(uFont, vUV).r;
  float w = max(fwidth(d) * 0.7, 1e-3);
  float edge = 0.5 - vShape.y;
  a = smoothstep(edge - w, edge + w, d);
#endif
  a *= c.a;
  outColor = vec4(c.rgb * shade * a, a);
}
)";

// The defines follow the header and precede the body, whose #if tests read them.
std::string Join(const char* body, const std::string& defines = "") {
  return kHeader + defines + body;
}

}  // namespace

MaterialKind LitMaterial() {
  MaterialKind k;
  k.name = "lit";
  // Spliced into main(), so it can use only names that kMeshFragmentHead declares.
  k.fragment = "  outColor = vec4(Light(base.rgb, n, 0.3, Shadow()), base.a);\n";
  return k;
}

MaterialKind UnlitMaterial() {
  MaterialKind k;
  k.name = "unlit";
  // Skips Light() and Shadow(), but the tail still runs, so unlit meshes can glow too.
  k.fragment = "  outColor = base;\n";
  return k;
}

ShaderSource MeshShaderSource(const std::string& fragment, bool shadows) {
  // Without shadows, Shadow() returns 1.0 and never samples uShadowMap. The vertex stage gets the
  // define as well but does not test it, and still writes vShadow.
  const std::string define = shadows ? "" : "#define NO_SHADOWS\n";
  return {Join(kMeshVertex, define), Join(kMeshFragmentHead, define) + fragment + kMeshFragmentTail};
}

// The pull towards the eye is capped at half the distance, so a vertex never reaches or passes the
// eye: with uPull 1 and a vertex 1 unit away, it moves 0.5.
ShaderSource GlowShaderSource() {
  return {Join(kGlowVertex), Join(kGlowFragment)};
}
ShaderSource ShadowShaderSource() {
  return {Join(kShadowVertex), Join(kShadowFragment)};
}
ShaderSource ParticleShaderSource() {
  return {Join(kParticleVertex), Join(kParticleFragment)};
}
// Needs a draw of three vertices with no attributes. gl_VertexID 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), which become clip corners (-1,-1), (3,-1) and (-1,3). The triangle covers the target,
// and vUV runs from 0 to 1 across the visible part.
ShaderSource CompositeShaderSource() {
  return {Join(kCompositeVertex), Join(kCompositeFragment)};
}
// The result indexes kDefines in UiShaderSource, so the numbers here and the order there must
// change together.
int UiFamily(int mode) {
  switch (SpriteMode(mode)) {
    case SpriteMode::Rounded:
    case SpriteMode::Pill:
    case SpriteMode::Button:
      return 1;
    case SpriteMode::Ellipse:
      return 2;
    case SpriteMode::Atlas:
      return 3;
    case SpriteMode::Text:
      return 4;
    // Solid rects, and any mode not listed above, use the plain program.
    default:
      return 0;
  }
}

ShaderSource UiShaderSource(int family) {
  // A new family needs a define here, a branch in kUiFragment and a case in UiFamily. Raising
  // kUiFamilies alone would leave a null entry, which must not reach std::string.
  static const char* kDefines[kUiFamilies] = {"UI_SOLID", "UI_ROUNDED", "UI_ELLIPSE", "UI_ICON", "UI_TEXT"};
  // An index out of range falls to the nearest end: -1 builds UI_SOLID.
  const std::string define =
      std::string("#define ") + kDefines[std::clamp(family, 0, kUiFamilies - 1)] + "\n";
  return {Join(kUiVertex, define), Join(kUiFragment, define)};
}

}  // namespace tare::render
