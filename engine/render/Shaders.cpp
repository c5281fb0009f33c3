// GLSL ES 3.00 sources (the WebGL2 subset). One mesh shader source serves
// every material kind, specialised by a #define; the kind-specific material
// floats arrive in uParams (see KindParams in GLRenderer.cpp).

#include <algorithm>
#include <iterator>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

// GLSL ES wants #version before anything else in the source, and the raw strings below start with
// a line break, so the version can't live in the bodies. Fragment shaders have no default float
// precision in ES 3.00; without the second line their plain float declarations would not compile.
const char* kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Flattening scales the height above the bottom of the bounds, so the base stays put: with
// uBoundsMin.y = 1 and uFlatten = 0.25, a vertex at y = 3 drops to 2.5. vLocal carries the
// position from before that, which keeps noise and grain fixed to the material while the mesh
// sinks. The shadow lookup starts uNormalOffset out along the world normal, since a lit surface
// compared with its own depth in the map would shade itself in patches.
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

// One KIND_ branch is compiled; a define that no branch tests, such as KIND_LIT, ends in the last
// #else. Light() keeps 0.35 of the wrapped diffuse even in full shadow, so shaded sides keep some
// form. KIND_LIQUID needs back faces drawn: where the near wall above the level is discarded, the
// far wall below it shows through and is lit with the surface's normal, so it reads as the
// liquid's top. The closing glow mix runs for unlit too: at uGlow.a = 1 it takes 0.2 of the glow
// colour facing the eye and 0.8 at the silhouette; at 0 it changes nothing.
const char* kMeshFragment = R"(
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
#if defined(KIND_UNLIT)
  outColor = base;
#elif defined(KIND_LIQUID)
  // The surface is a world-space plane through the level, tilted by the wobble.
  vec2 rel = vWorld.xz - uParams2.xy;
  float surface = uParams.x + clamp(uParams.y * rel.x + uParams.z * rel.y, -1.5, 1.5);
  if (vWorld.y > surface) discard;
  if (gl_FrontFacing) {
    float rim = pow(1.0 - abs(dot(n, normalize(uCameraPos - vWorld))), 3.0);
    outColor = vec4(Light(base.rgb, n, 0.6, Shadow()) + rim * 0.15, base.a);
  } else {
    // Seen from inside through the cut: paint it as the surface.
    vec3 top = normalize(vec3(-uParams.y, 1.0, -uParams.z));
    outColor = vec4(Light(min(base.rgb * 1.25 + 0.05, vec3(1.0)), top, 0.8, Shadow()), base.a);
  }
#elif defined(KIND_STREAM)
  // Visible from the top of the mesh down to the grown length.
  if (uBoundsMax.y - vLocal.y > uParams.x) discard;
  float flow = 0.85 + 0.15 * sin(vLocal.y * 40.0 + uTime * 18.0);
  outColor = vec4(Light(base.rgb * flow, n, 0.7, 1.0), base.a);
#elif defined(KIND_PUDDLE)
  vec3 centre = (uBoundsMin + uBoundsMax) * 0.5;
  vec2 halfSize = max((uBoundsMax.xz - uBoundsMin.xz) * 0.5, vec2(1e-4));
  float r = length((vLocal.xz - centre.xz) / halfSize);
  float edge = 1.0 - smoothstep(0.75 + 0.1 * Noise(vLocal * 9.0), 1.0, r);
  outColor = vec4(Light(base.rgb, n, 0.9, Shadow()), base.a * uParams.x * edge);
#elif defined(KIND_ICE)
  float f = clamp(uParams.x, 0.0, 1.0);
  float frost = Noise(vLocal * 14.0);
  vec3 ice = mix(base.rgb, vec3(0.88, 0.96, 1.0), 0.45) * (0.9 + 0.15 * frost);
  vec3 water = vec3(0.36, 0.6, 0.9);
  vec3 albedo = mix(ice, water, f);
  outColor = vec4(Light(albedo, n, mix(0.55, 0.9, f), Shadow()), base.a * mix(0.88, 0.7, f) * uParams.y);
#elif defined(KIND_SPONGE)
  float wet = clamp(uParams.x, 0.0, 1.0);
  float pores = smoothstep(0.6, 0.85, Noise(vLocal * 16.0));
  vec3 albedo = base.rgb * (1.0 - 0.15 * pores) * mix(1.0, 0.55, wet);
  outColor = vec4(Light(albedo, n, mix(0.08, 0.5, wet), Shadow()), base.a);
#elif defined(KIND_WOOD)
  float burn = clamp(uParams.x, 0.0, 1.0);
  float grain = 0.9 + 0.1 * sin(vLocal.x * 30.0 + Noise(vLocal * 5.0) * 5.0);
  vec3 wood = base.rgb * grain;
  // Char: near black, with thin glowing cracks along the ridges of a noise.
  float ridge = abs(Noise(vLocal * 7.0 + vec3(3.1)) - 0.5);
  float cracks = 1.0 - smoothstep(0.015, 0.05, ridge);
  vec3 charred = vec3(0.1, 0.085, 0.075) * (0.85 + 0.3 * Noise(vLocal * 12.0));
  vec3 albedo = mix(wood, charred, burn);
  vec3 ember = vec3(0.8, 0.25, 0.05) * cracks * burn * (0.55 + 0.15 * sin(uTime * 3.0 + vLocal.y * 9.0));
  outColor = vec4(Light(albedo, n, 0.12, Shadow()) + ember, base.a);
#elif defined(KIND_METAL)
  // Brushed metal: fine streaks along the mesh's x axis (a hash of the row,
  // constant along x) under a glossier highlight.
  float streak = fract(sin(floor(vLocal.z * 110.0) * 12.9898 + floor(vLocal.y * 110.0) * 78.233) * 43758.5);
  outColor = vec4(Light(base.rgb * (0.95 + 0.07 * streak), n, 1.0, Shadow()), base.a);
#elif defined(KIND_GRAIN) || defined(KIND_BOARDS)
  // Wood that never burns: grain lines along the mesh's z axis, waved by a
  // triangle wave (one sine a pixel, no noise lookup).
#if defined(KIND_BOARDS)
  // Boards 1.5 units wide side by side along x, the seams at whole multiples
  // of 1.5, each board its own tone and grain.
  float board = vLocal.x / 1.5;
  float index = floor(board);
  float edge = min(fract(board), 1.0 - fract(board)) * 1.5;
  float tone = mix(0.5, 1.0, smoothstep(0.004, 0.022, edge)) * (0.97 + 0.06 * fract(index * 0.618));
#else
  float index = 0.0;
  float tone = 1.0;
#endif
  float wave = abs(fract(vLocal.z * 0.35 + vLocal.y * 2.0 + index * 0.37) - 0.5) * 5.0;
  float g = tone * (0.955 + 0.045 * sin(vLocal.x * 55.0 + wave));
  outColor = vec4(Light(base.rgb * g, n, 0.15, Shadow()), base.a);
#else
  outColor = vec4(Light(base.rgb, n, 0.3, Shadow()), base.a);
#endif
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

// The colour goes out flat, alpha included and not premultiplied here, so the glow's shape comes
// from the stretched mesh alone and its softness from the blend state.
const char* kGlowFragment = R"(
uniform vec4 uGlow;
out vec4 outColor;
void main() { outColor = uGlow; }
)";

// uModel and uLightViewProj have to be the ones given to kMeshVertex, or the depths stored here
// and those Shadow() compares belong to different places. The caster stays at its true position;
// only the receiver is shifted along its normal.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";

const char* kShadowFragment = R"(
void main() {}
)";

// Turns the corner by the particle's angle, then lays it out along uRight and uUp, which must be
// the camera's unit axes for the quad to face the eye. Size is a full width: corners at -1 and 1
// with size 0.2 lie 0.1 either side of the centre. vCorner is passed on unrotated, so the fragment
// stage measures its dot in the quad's own frame.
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

// The dot fades as (1 - r2) squared: 1 in the middle, 0.25 at r2 = 0.5 and 0 at the rim, so no
// edge shows. The discard is needed because the square rises again outside the circle; at a quad
// corner, r2 = 2 would give full alpha. Colour leaves premultiplied, so the source blend factor
// must be ONE, or alpha would be applied twice.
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

// Alpha is forced to 1, so whatever the scene pass left in that channel has no say. The triangle's
// corners land at (-1, -1), (3, -1) and (-1, 3), which makes vUV run from 0 to 1 across the
// visible part.
const char* kCompositeFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
out vec4 outColor;
void main() { outColor = vec4(texture(uScene, vUV).rgb, 1.0); }
)";

// A plain colour over the whole target, blended as premultiplied "over"
// (ONE, ONE_MINUS_SRC_ALPHA): dst = uAdd + dst * uMul.
const char* kTintFragment = R"(
uniform vec3 uAdd;
uniform float uMul;
out vec4 outColor;
void main() { outColor = vec4(uAdd, 1.0 - uMul); }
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

// Cover() turns a signed distance, negative inside, into coverage across about one pixel: 0.5 on
// the outline itself. Radii are capped at half the short side, so a 200 x 40 pill gets 20. A
// square icon in a 200 x 100 rect has scale (0.5, 1) and fills u from 0.25 to 0.75; outside that
// the sample is zeroed, because it would come from neighbouring atlas cells. The v flip is there
// since cells are measured from their top. A positive text weight lowers the distance threshold
// and so thickens the glyph. UI_SOLID has no branch and keeps full coverage.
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

// The defines must sit between the header and the body: after #version, which has to come first,
// and before the #if lines that test them.
std::string Join(const char* body, const std::string& defines = "") {
  return kHeader + defines + body;
}

}  // namespace

// Names are matched exactly and with case, so "Wood" is unknown and draws lit. `known` may be null
// when the caller doesn't care.
MeshKind MeshKindFromShader(const std::string& name, bool* known) {
  static const std::pair<const char*, MeshKind> kNames[] = {
      {"lit", MeshKind::Lit},       {"unlit", MeshKind::Unlit},   {"liquid", MeshKind::Liquid},
      {"stream", MeshKind::Stream}, {"puddle", MeshKind::Puddle}, {"ice", MeshKind::Ice},
      {"sponge", MeshKind::Sponge}, {"wood", MeshKind::Wood},     {"metal", MeshKind::Metal},
      {"grain", MeshKind::Grain},   {"boards", MeshKind::Boards}, {"", MeshKind::Lit}};
  for (const auto& [n, k] : kNames)
    if (name == n) {
      if (known) *known = true;
      return k;
    }
  if (known) *known = false;
  return MeshKind::Lit;
}

ShaderSource MeshShaderSource(MeshKind kind, bool shadows) {
  static const char* kDefines[] = {"KIND_LIT", "KIND_UNLIT",  "KIND_LIQUID", "KIND_STREAM", "KIND_PUDDLE", "KIND_ICE",
                                   "KIND_SPONGE", "KIND_WOOD", "KIND_METAL",  "KIND_GRAIN",  "KIND_BOARDS"};
  // This checks the number of defines, not their order, which must follow MeshKind because the
  // kind is the index. A new kind goes before Count and also needs its name in kNames and a branch
  // in kMeshFragment, without which it draws as lit. Count itself is no valid argument: it would
  // index past the end.
  static_assert(std::size(kDefines) == size_t(MeshKind::Count), "one define per mesh kind");
  const std::string define =
      std::string("#define ") + kDefines[int(kind)] + "\n" + (shadows ? "" : "#define NO_SHADOWS\n");
  // Both stages get the same defines, although only the fragment source tests them. Wood without
  // shadows starts with KIND_WOOD and NO_SHADOWS, and its Shadow() returns 1.
  return {Join(kMeshVertex, define), Join(kMeshFragment, define)};
}

ShaderSource GlowShaderSource() {
  return {Join(kGlowVertex), Join(kGlowFragment)};
}
ShaderSource ShadowShaderSource() {
  return {Join(kShadowVertex), Join(kShadowFragment)};
}
ShaderSource ParticleShaderSource() {
  return {Join(kParticleVertex), Join(kParticleFragment)};
}
ShaderSource CompositeShaderSource() {
  return {Join(kCompositeVertex), Join(kCompositeFragment)};
}
// Shares the full-screen triangle with the composite. kTintFragment leaves vUV undeclared, which
// links: a vertex output may go unread, while a fragment input that is read needs a matching
// output.
ShaderSource TintShaderSource() {
  return {Join(kCompositeVertex), Join(kTintFragment)};
}
// The result indexes kDefines in UiShaderSource, so the two must change together. Modes 1, 5 and 6
// share one program, which tells them apart by the mode in vShape.x; graphics of different
// families need separate draws.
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
    // Solid lands here, as does a number outside the enum, which then draws as a plain rect.
    default:
      return 0;
  }
}

ShaderSource UiShaderSource(int family) {
  // Raising kUiFamilies without adding a define still compiles but leaves a null pointer at the
  // end, which must not reach the string concatenation below.
  static const char* kDefines[kUiFamilies] = {"UI_SOLID", "UI_ROUNDED", "UI_ELLIPSE", "UI_ICON", "UI_TEXT"};
  // Out-of-range families are clamped, not rejected: -1 builds the solid variant and 7 the text
  // one.
  const std::string define =
      std::string("#define ") + kDefines[std::clamp(family, 0, kUiFamilies - 1)] + "\n";
  return {Join(kUiVertex, define), Join(kUiFragment, define)};
}

}  // namespace tare::render
