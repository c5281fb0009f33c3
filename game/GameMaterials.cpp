// The game's looks, added to every renderer of the game's world: liquids
// that fill to a level, pouring streams, puddles, melting ice, sponges that
// darken as they soak, wood that chars, and the brushed metal and grained
// wood of the scale, the handles and the table. Each reads the material
// floats named in DataManager's material table.

#include "game/Game.h"

#include <algorithm>

#include "engine/render/Render.h"
#include "game/core/DataManager.h"

namespace tare {

namespace {

const char* kLiquidLook = R"(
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
)";

const char* kStreamLook = R"(
  // Visible from the top of the mesh down to the grown length.
  if (uBoundsMax.y - vLocal.y > uParams.x) discard;
  float flow = 0.85 + 0.15 * sin(vLocal.y * 40.0 + uTime * 18.0);
  outColor = vec4(Light(base.rgb * flow, n, 0.7, 1.0), base.a);
)";

const char* kPuddleLook = R"(
  vec3 centre = (uBoundsMin + uBoundsMax) * 0.5;
  vec2 halfSize = max((uBoundsMax.xz - uBoundsMin.xz) * 0.5, vec2(1e-4));
  float r = length((vLocal.xz - centre.xz) / halfSize);
  float edge = 1.0 - smoothstep(0.75 + 0.1 * Noise(vLocal * 9.0), 1.0, r);
  outColor = vec4(Light(base.rgb, n, 0.9, Shadow()), base.a * uParams.x * edge);
)";

const char* kIceLook = R"(
  float f = clamp(uParams.x, 0.0, 1.0);
  float frost = Noise(vLocal * 14.0);
  vec3 ice = mix(base.rgb, vec3(0.88, 0.96, 1.0), 0.45) * (0.9 + 0.15 * frost);
  vec3 water = vec3(0.36, 0.6, 0.9);
  vec3 albedo = mix(ice, water, f);
  outColor = vec4(Light(albedo, n, mix(0.55, 0.9, f), Shadow()), base.a * mix(0.88, 0.7, f) * uParams.y);
)";

const char* kSpongeLook = R"(
  float wet = clamp(uParams.x, 0.0, 1.0);
  float pores = smoothstep(0.6, 0.85, Noise(vLocal * 16.0));
  vec3 albedo = base.rgb * (1.0 - 0.15 * pores) * mix(1.0, 0.55, wet);
  outColor = vec4(Light(albedo, n, mix(0.08, 0.5, wet), Shadow()), base.a);
)";

const char* kWoodLook = R"(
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
)";

const char* kMetalLook = R"(
  // Brushed metal: fine streaks along the mesh's x axis (a hash of the row,
  // constant along x) under a glossier highlight.
  float streak = fract(sin(floor(vLocal.z * 110.0) * 12.9898 + floor(vLocal.y * 110.0) * 78.233) * 43758.5);
  outColor = vec4(Light(base.rgb * (0.95 + 0.07 * streak), n, 1.0, Shadow()), base.a);
)";

// Wood that never burns; the boards' statements set `index` and `tone`.
const char* kGrainIntro = R"(
  // Wood that never burns: grain lines along the mesh's z axis, waved by a
  // triangle wave (one sine a pixel, no noise lookup).
)";
const char* kGrainPlain = R"(
  float index = 0.0;
  float tone = 1.0;
)";
const char* kGrainBoards = R"(
  // Boards 1.5 units wide side by side along x, the seams at whole multiples
  // of 1.5, each board its own tone and grain.
  float board = vLocal.x / 1.5;
  float index = floor(board);
  float edge = min(fract(board), 1.0 - fract(board)) * 1.5;
  float tone = mix(0.5, 1.0, smoothstep(0.004, 0.022, edge)) * (0.97 + 0.06 * fract(index * 0.618));
)";
const char* kGrainTail = R"(
  float wave = abs(fract(vLocal.z * 0.35 + vLocal.y * 2.0 + index * 0.37) - 0.5) * 5.0;
  float g = tone * (0.955 + 0.045 * sin(vLocal.x * 55.0 + wave));
  outColor = vec4(Light(base.rgb * g, n, 0.15, Shadow()), base.a);
)";

MaterialKind Kind(const char* name, std::string fragment) {
  MaterialKind k;
  k.name = name;
  k.fragment = std::move(fragment) + "\n";
  return k;
}

// The surface is a level (0..1) of the mesh's height as drawn, tilted by the
// wobble about the mesh's centre; empty draws nothing.
bool LiquidParams(const Material& m, const MaterialDraw& d, MaterialParams& p) {
  const float level = m.GetFloat(material::kLiquidHigh);
  if (level <= 0.f) return false;
  const Vec3 centre{d.model * Vec4((d.boundsMin + d.boundsMax) * 0.5f, 1.f)};
  p.params = Vec4(d.worldMin.y + std::min(level, 1.f) * (d.worldMax.y - d.worldMin.y),
                  m.GetFloat(material::kWobbleX), m.GetFloat(material::kWobbleZ), 0);
  p.params2 = Vec4(centre.x, centre.z, 0, 0);
  return true;
}

bool StreamParams(const Material& m, const MaterialDraw&, MaterialParams& p) {
  p.params.x = m.GetFloat(material::kHigh);
  p.animated = true;
  return p.params.x > 0.f;
}

bool PuddleParams(const Material& m, const MaterialDraw&, MaterialParams& p) {
  p.params.x = std::min(m.GetFloat(material::kIsWet), 1.f);
  return p.params.x > 0.f;
}

// Melted ice is a puddle: it fades with the wetness that wiping takes to 0.
// Ice that has no wetness yet is fully there.
bool IceParams(const Material& m, const MaterialDraw&, MaterialParams& p) {
  p.params.x = std::clamp(m.GetFloat(material::kFreezeToLiquid), 0.f, 1.f);
  p.flatten = 0.85f * p.params.x;
  const auto wet = m.floats.find(material::kIsWet);
  p.params.y = wet == m.floats.end() ? 1.f : std::clamp(wet->second, 0.f, 1.f);
  return p.params.y > 0.f;
}

bool SpongeParams(const Material& m, const MaterialDraw&, MaterialParams& p) {
  p.params.x = m.GetFloat(material::kHumidity);
  return true;
}

// Its embers glow and flicker once it burns.
bool WoodParams(const Material& m, const MaterialDraw&, MaterialParams& p) {
  p.params.x = m.GetFloat(material::kIsBurnning);
  p.animated = p.params.x > 0.f;
  return true;
}

std::vector<MaterialKind> GameMaterials() {
  MaterialKind liquid = Kind("liquid", kLiquidLook);
  liquid.params = LiquidParams;
  liquid.castsShadows = false, liquid.twoSided = true, liquid.glows = false, liquid.afterSolids = true;
  MaterialKind stream = Kind("stream", kStreamLook);
  stream.params = StreamParams;
  stream.blended = true, stream.glows = false;
  MaterialKind puddle = Kind("puddle", kPuddleLook);
  puddle.params = PuddleParams;
  puddle.blended = true, puddle.glows = false;
  MaterialKind ice = Kind("ice", kIceLook);
  ice.params = IceParams;
  ice.blended = true;
  MaterialKind sponge = Kind("sponge", kSpongeLook);
  sponge.params = SpongeParams;
  MaterialKind wood = Kind("wood", kWoodLook);
  wood.params = WoodParams;
  const std::string grain = std::string(kGrainIntro) + "\n";
  return {liquid,
          stream,
          puddle,
          ice,
          sponge,
          wood,
          Kind("metal", kMetalLook),
          Kind("grain", grain + kGrainPlain + "\n" + kGrainTail),
          Kind("boards", grain + kGrainBoards + "\n" + kGrainTail)};
}

}  // namespace

void AddGameMaterials(Renderer& renderer) {
  for (const MaterialKind& kind : GameMaterials()) renderer.AddMaterialKind(kind);
}

}  // namespace tare
