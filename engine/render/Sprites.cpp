// The procedural sprites. Shapes that stretch with their rect (panels,
// buttons, badges, circles) are drawn by the UI shader from the rect's size;
// icons are vector shapes (signed distance functions) rasterised once into an
// RGBA atlas with premultiplied alpha. Icons are white where they take the
// image's tint, coloured where their colour is part of the design.

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/constants.hpp>

#include "engine/render/RenderLocal.h"

namespace tare::render {

namespace {

using Sdf = std::function<float(Vec2)>;

// ---------------------------------------------------------------- distance functions
// Cell space: y up, the cell's short side spans -1..1.

float Circle(Vec2 p, Vec2 c, float r) {
  return glm::length(p - c) - r;
}

float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.f, 1.f);
  return glm::length(pa - ba * h) - halfWidth;
}

float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
  const Vec2 q = (p - c) / radii;
  return (glm::length(q) - 1.f) * std::min(radii.x, radii.y);
}

// A ring between angles a0 and a1 (radians, counter-clockwise), round ends.
float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1) {
  const Vec2 d = p - c;
  float a = std::atan2(d.y, d.x);
  while (a < a0) a += 2.f * glm::pi<float>();
  if (a <= a1) return std::abs(glm::length(d) - r) - halfWidth;
  const Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0));
  const Vec2 e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  const Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  auto edge = [](Vec2 v, Vec2 e) { return v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.f, 1.f); };
  const Vec2 pq0 = edge(v0, e0), pq1 = edge(v1, e1), pq2 = edge(v2, e2);
  const float s = (e0.x * e2.y - e0.y * e2.x) > 0.f ? 1.f : -1.f;
  const Vec2 d0{glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)};
  const Vec2 d1{glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x)};
  const Vec2 d2{glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)};
  const Vec2 d = glm::min(glm::min(d0, d1), d2);
  return -std::sqrt(d.x) * (d.y > 0.f ? 1.f : -1.f);
}

// A five-pointed star of outer radius r, a point up; innerRatio sets how deep
// the notches between the points go.
float Star(Vec2 p, Vec2 c, float r, float innerRatio) {
  const Vec2 k1{0.809016994f, -0.587785252f};  // cos and sin of the sector's half-angle mirror
  const Vec2 k2{-k1.x, k1.y};
  p -= c;
  p.x = std::abs(p.x);
  p -= 2.f * std::max(glm::dot(k1, p), 0.f) * k1;
  p -= 2.f * std::max(glm::dot(k2, p), 0.f) * k2;
  p.x = std::abs(p.x);
  p.y -= r;
  const Vec2 ba = innerRatio * Vec2(-k1.y, k1.x) - Vec2(0.f, 1.f);
  const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.f, r);
  const float side = p.y * ba.x - p.x * ba.y;
  return glm::length(p - ba * h) * (side > 0.f ? 1.f : -1.f);
}

float Union(std::initializer_list<float> ds) {
  return std::min(ds);
}
float Subtract(float a, float b) {
  return std::max(a, -b);
}

// ---------------------------------------------------------------- icons

struct Layer {
  Color color;
  Sdf sdf;
  float blur = 0.f;  // soft edge in cell units (shadows)
};

struct Icon {
  std::string name;
  float aspect = 1.f;  // width / height
  std::vector<Layer> layers;
};

const Color kWhite{1.f};
const Color kInk{0.25f, 0.27f, 0.33f, 1.f};
const Color kShade{0.f, 0.f, 0.f, 0.22f};

// A white disc with a soft shadow, and a glyph in ink on it: the round icon buttons.
Icon DiscButton(const std::string& name, Sdf glyph) {
  return {name,
          1.f,
          {{kShade,
            [](Vec2 p) {
              return Circle(p, {0.f, -0.07f}, 0.84f);
            },
            0.1f},
           {kWhite,
            [](Vec2 p) {
              return Circle(p, {0.f, 0.f}, 0.86f);
            }},
           {kInk, std::move(glyph)}}};
}

float MusicNote(Vec2 p) {
  const float heads =
      Union({Ellipse(p, {-0.38f, -0.42f}, {0.2f, 0.15f}), Ellipse(p, {0.34f, -0.3f}, {0.2f, 0.15f})});
  const float stems =
      Union({Box(p, {-0.22f, 0.1f}, {0.05f, 0.52f}, 0.02f), Box(p, {0.5f, 0.22f}, {0.05f, 0.52f}, 0.02f)});
  const float beam = Segment(p, {-0.22f, 0.56f}, {0.5f, 0.7f}, 0.1f);
  return Union({heads, stems, beam});
}

float Phone(Vec2 p) {
  const float body =
      Subtract(Box(p, {0.f, 0.f}, {0.32f, 0.6f}, 0.12f), Box(p, {0.f, 0.02f}, {0.21f, 0.44f}, 0.04f));
  return Union({body, Circle(p, {0.f, -0.51f}, 0.05f)});
}

float Waves(Vec2 p) {
  const float kA = 0.55f;
  float d = 1e9f;
  for (float r : {0.55f, 0.75f}) {
    d = std::min(d, Arc(p, {0.f, 0.f}, r, 0.055f, -kA, kA));
    d = std::min(d, Arc(p, {0.f, 0.f}, r, 0.055f, glm::pi<float>() - kA, glm::pi<float>() + kA));
  }
  return d;
}

// The glyph with a diagonal bar through it, cut clear around the bar.
Sdf Slashed(std::function<float(Vec2)> glyph) {
  return [glyph](Vec2 p) {
    const float bar = Segment(p, {-0.72f, 0.72f}, {0.72f, -0.72f}, 0.08f);
    return Union({Subtract(glyph(p), bar - 0.09f), bar});
  };
}

Icon Switch(const std::string& name, bool on) {
  const Color track = on ? Color(0.3f, 0.76f, 0.44f, 1.f) : Color(0.73f, 0.75f, 0.79f, 1.f);
  const float knob = on ? 0.98f : -0.98f;
  return {name,
          2.f,
          {{track,
            [](Vec2 p) {
              return Box(p, {0.f, 0.f}, {1.9f, 0.9f}, 0.9f);
            }},
           {kShade,
            [knob](Vec2 p) {
              return Circle(p, {knob, -0.06f}, 0.72f);
            },
            0.08f},
           {kWhite, [knob](Vec2 p) {
              return Circle(p, {knob, 0.f}, 0.72f);
            }}}};
}

float HandShape(Vec2 p) {
  const float palm = Box(p, {0.06f, -0.38f}, {0.4f, 0.34f}, 0.2f);
  const float index = Segment(p, {-0.2f, -0.15f}, {-0.2f, 0.72f}, 0.13f);
  float fingers = 1e9f;
  const float xs[] = {0.05f, 0.24f, 0.42f};
  for (float x : xs)
    fingers = std::min(fingers, Segment(p, {x, -0.12f}, {x, 0.1f - 0.06f * (x - 0.05f) * 4.f}, 0.1f));
  const float thumb = Segment(p, {-0.3f, -0.42f}, {-0.55f, -0.1f}, 0.12f);
  return Union({palm, index, fingers, thumb});
}

float Gear(Vec2 p) {
  float d = Circle(p, {0.f, 0.f}, 0.44f);
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * glm::pi<float>() / 4.f;
    const Vec2 dir{std::cos(a), std::sin(a)};
    // A tooth: a rounded box along `dir`, evaluated in its own frame.
    const Vec2 q{glm::dot(p, dir), dir.x * p.y - dir.y * p.x};
    d = std::min(d, Box(q, {0.5f, 0.f}, {0.12f, 0.1f}, 0.04f));
  }
  return Subtract(d, Circle(p, {0.f, 0.f}, 0.19f));
}

float House(Vec2 p) {
  const float roof = Triangle(p, {-0.55f, 0.02f}, {0.f, 0.5f}, {0.55f, 0.02f}) - 0.04f;
  const float body = Box(p, {0.f, -0.2f}, {0.36f, 0.26f}, 0.03f);
  return Subtract(Union({roof, body}), Box(p, {0.f, -0.28f}, {0.09f, 0.16f}, 0.02f));
}

float Replay(Vec2 p) {
  const float arc = Arc(p, {0.f, 0.f}, 0.4f, 0.085f, 0.9f, 2.f * glm::pi<float>() - 0.15f);
  const Vec2 end = 0.4f * Vec2(std::cos(0.9f), std::sin(0.9f));
  const float head =
      Triangle(p, end + Vec2(-0.2f, 0.05f), end + Vec2(0.12f, 0.22f), end + Vec2(0.12f, -0.16f)) - 0.02f;
  return Union({arc, head});
}

// A light bulb: the glass, its neck and the screw base, a thread cut between.
float Bulb(Vec2 p) {
  const float glass = Circle(p, {0.f, 0.14f}, 0.33f);
  const float neck = Box(p, {0.f, -0.2f}, {0.15f, 0.12f}, 0.04f);
  const float base = Box(p, {0.f, -0.41f}, {0.12f, 0.06f}, 0.05f);
  return Subtract(Union({glass, neck, base}), Box(p, {0.f, -0.315f}, {0.2f, 0.02f}, 0.f));
}

float Kettlebell(Vec2 p) {
  const float handle =
      Subtract(Box(p, {0.f, 0.34f}, {0.4f, 0.34f}, 0.3f), Box(p, {0.f, 0.34f}, {0.24f, 0.2f}, 0.18f));
  const float body = std::max(Circle(p, {0.f, -0.2f}, 0.58f), -p.y - 0.72f);
  return Union({handle, body});
}

// A folded map: three panels zigzagging, a dotted way across them ending in a pin.
float FoldedMap(Vec2 p) {
  float panels = 1e9f;
  const float xs[3] = {-0.4f, 0.f, 0.4f};
  for (int i = 0; i < 3; ++i) {
    const float lift = i == 1 ? -0.08f : 0.08f;  // the middle panel dips: the folds read
    panels = std::min(panels, Box(p, {xs[i], lift * 0.5f}, {0.19f, 0.42f}, 0.03f));
  }
  float way = 1e9f;
  const Vec2 dots[4] = {{-0.45f, -0.25f}, {-0.2f, -0.05f}, {0.05f, -0.15f}, {0.28f, 0.08f}};
  for (const Vec2& d : dots) way = std::min(way, Circle(p, d, 0.045f));
  const float pin = Union({Circle(p, {0.42f, 0.22f}, 0.1f), Triangle(p, {0.34f, 0.18f}, {0.5f, 0.18f}, {0.42f, 0.02f})});
  return Subtract(panels, Union({way, pin}));
}

// A padlock: its body and the shackle over it, a keyhole cut through.
float Padlock(Vec2 p) {
  const float body = Box(p, {0.f, -0.28f}, {0.5f, 0.4f}, 0.1f);
  const float shackle = Arc(p, {0.f, 0.14f}, 0.3f, 0.1f, 0.f, glm::pi<float>());
  const float legs = Union({Box(p, {-0.3f, 0.1f}, {0.1f, 0.1f}, 0.f), Box(p, {0.3f, 0.1f}, {0.1f, 0.1f}, 0.f)});
  const float hole = Union({Circle(p, {0.f, -0.2f}, 0.1f), Box(p, {0.f, -0.38f}, {0.045f, 0.14f}, 0.02f)});
  return Subtract(Union({body, shackle, legs}), hole);
}

// A day's page: the sheet, its header band apart, two rings above and the
// days as a grid of squares cut through.
float CalendarPage(Vec2 p) {
  const float sheet = Box(p, {0.f, -0.06f}, {0.46f, 0.4f}, 0.08f);
  const float band = Box(p, {0.f, 0.18f}, {0.5f, 0.025f}, 0.f);
  float days = 1e9f;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      days = std::min(days, Box(p, {-0.24f + 0.24f * float(c), -0.04f - 0.2f * float(r)}, {0.07f, 0.06f}, 0.015f));
  const float rings =
      Union({Box(p, {-0.22f, 0.38f}, {0.05f, 0.12f}, 0.04f), Box(p, {0.22f, 0.38f}, {0.05f, 0.12f}, 0.04f)});
  return Union({Subtract(sheet, Union({band, days})), rings});
}

// An endless loop: two rings side by side, crossing at the middle.
float EndlessLoop(Vec2 p) {
  const float left = std::abs(Circle(p, {-0.25f, 0.f}, 0.22f)) - 0.07f;
  const float right = std::abs(Circle(p, {0.25f, 0.f}, 0.22f)) - 0.07f;
  return Union({left, right});
}

std::vector<Icon> MakeIcons() {
  std::vector<Icon> icons;
  icons.push_back(DiscButton("back", [](Vec2 p) {
    return Union({Segment(p, {-0.3f, 0.f}, {0.34f, 0.f}, 0.08f),
                  Segment(p, {-0.32f, 0.f}, {-0.04f, 0.3f}, 0.08f),
                  Segment(p, {-0.32f, 0.f}, {-0.04f, -0.3f}, 0.08f)});
  }));
  icons.push_back(DiscButton("next", [](Vec2 p) {
    return Triangle(p, {-0.18f, 0.36f}, {0.38f, 0.f}, {-0.18f, -0.36f}) - 0.05f;
  }));
  icons.push_back(DiscButton("replay", Replay));
  icons.push_back(DiscButton("home", House));
  icons.push_back(DiscButton("hint", Bulb));
  icons.push_back(DiscButton("setting", Gear));
  icons.push_back(DiscButton("close", [](Vec2 p) {
    return Union(
        {Segment(p, {-0.3f, -0.3f}, {0.3f, 0.3f}, 0.08f), Segment(p, {-0.3f, 0.3f}, {0.3f, -0.3f}, 0.08f)});
  }));
  // Marks that say what a colour says: a tick for "right", a warning sign for "too much".
  icons.push_back({"check", 1.f, {{kWhite, [](Vec2 p) {
                                     return Union({Segment(p, {-0.62f, 0.02f}, {-0.2f, -0.44f}, 0.15f),
                                                   Segment(p, {-0.2f, -0.44f}, {0.66f, 0.5f}, 0.15f)});
                                   }}}});
  icons.push_back({"alert", 1.f, {{kWhite, [](Vec2 p) {
                                     const float sign = Subtract(
                                         Triangle(p, {-0.86f, -0.7f}, {0.f, 0.8f}, {0.86f, -0.7f}) - 0.08f,
                                         Triangle(p, {-0.56f, -0.5f}, {0.f, 0.48f}, {0.56f, -0.5f}));
                                     const float mark = Union({Segment(p, {0.f, 0.22f}, {0.f, -0.14f}, 0.08f),
                                                               Circle(p, {0.f, -0.34f}, 0.09f)});
                                     return Union({sign, mark});
                                   }}}});
  icons.push_back({"music_on", 1.f, {{kWhite, MusicNote}}});
  icons.push_back({"music_off", 1.f, {{kWhite, Slashed(MusicNote)}}});
  icons.push_back({"vibrate_on", 1.f, {{kWhite, [](Vec2 p) { return Union({Phone(p), Waves(p)}); }}}});
  icons.push_back({"vibrate_off", 1.f, {{kWhite, Slashed([](Vec2 p) {
                                           return Union({Phone(p), Waves(p)});
                                         })}}});
  icons.push_back(Switch("switch_on", true));
  icons.push_back(Switch("switch_off", false));
  icons.push_back({"hand",
                   1.f,
                   {{kShade, [](Vec2 p) { return HandShape(p - Vec2(0.04f, -0.06f)) - 0.05f; }, 0.08f},
                    {kInk, [](Vec2 p) { return HandShape(p) - 0.07f; }},
                    {kWhite, HandShape}}});
  icons.push_back({"logo",
                   1.f,
                   {{Color(0.78f, 0.4f, 0.14f, 1.f), [](Vec2 p) { return Kettlebell(p) - 0.04f; }},
                    {Color(0.96f, 0.58f, 0.2f, 1.f), Kettlebell},
                    {Color(1.f, 0.8f, 0.55f, 1.f), [](Vec2 p) {
                       return Ellipse(p, {-0.22f, -0.02f}, {0.12f, 0.2f});
                     }}}});
  auto star = [](Vec2 c, float r) {
    return std::vector<Layer>{
        {Color(0.85f, 0.6f, 0.2f, 1.f), [c, r](Vec2 p) { return Star(p, c, r, 0.5f) - 0.05f; }},
        {kWhite, [c, r](Vec2 p) { return Star(p, c, r, 0.5f); }}};
  };
  icons.push_back({"star", 1.f, star({0.f, 0.f}, 0.85f)});
  icons.push_back({"map", 1.f, {{kWhite, FoldedMap}}});
  icons.push_back({"lock", 1.f, {{kWhite, Padlock}}});
  icons.push_back({"calendar", 1.f, {{kWhite, CalendarPage}}});
  icons.push_back({"endless", 1.f, {{kWhite, EndlessLoop}}});
  Icon stars{"stars", 3.f, {}};
  for (const auto& [c, r] :
       {std::pair{Vec2(-1.95f, -0.2f), 0.7f}, {Vec2(1.95f, -0.2f), 0.7f}, {Vec2(0.f, 0.05f), 0.9f}})
    for (Layer& l : star(c, r)) stars.layers.push_back(l);
  icons.push_back(stars);
  return icons;
}

// Names the shader draws from the rect alone, and names that mean an icon.
const std::map<std::string, SpriteMode>& ShaderSprites() {
  static const std::map<std::string, SpriteMode> m{
      {"", SpriteMode::Solid},          {"white", SpriteMode::Solid},   {"solid", SpriteMode::Solid},
      {"rounded", SpriteMode::Rounded}, {"panel", SpriteMode::Rounded}, {"window", SpriteMode::Rounded},
      {"circle", SpriteMode::Ellipse},  {"badge", SpriteMode::Pill},    {"pill", SpriteMode::Pill},
      {"button", SpriteMode::Button}};
  return m;
}

std::string IconName(const std::string& name) {
  return name.rfind("icon_", 0) == 0 ? name.substr(5) : name;
}

constexpr int kCellPixels = 160;  // texels on an icon's short side
constexpr int kSpritesPadding = 6;       // clear texels around each cell (filtering, mipmaps)

constexpr int kBlock = 8;  // texels per side of a block classified at once

// Coverage of one layer at a point, with `texel` cell units per texel.
float Cover(const Layer& l, Vec2 p, float texel) {
  return std::clamp(0.5f - l.sdf(p) / std::max(l.blur, texel), 0.f, 1.f);
}

// Composites the layers over each texel. Distance functions change by at most
// the distance moved, so one sample at a block's centre settles every texel of
// the block for a layer that is far enough in or out; only edge blocks are
// sampled per texel.
void Rasterise(const Icon& icon, const SpriteCell& cell, std::vector<uint8_t>& pixels) {
  const float texel = 2.f / float(cell.h);  // cell units per texel
  auto at = [&](float x, float y) { return Vec2(x * texel - icon.aspect, 1.f - y * texel); };
  std::vector<int> state(icon.layers.size());  // 0 out, 1 in, 2 per texel
  for (int by = 0; by < cell.h; by += kBlock)
    for (int bx = 0; bx < cell.w; bx += kBlock) {
      const float reach = float(kBlock) * texel * 0.7072f;
      for (size_t i = 0; i < icon.layers.size(); ++i) {
        const Layer& l = icon.layers[i];
        const float d = l.sdf(at(float(bx) + kBlock * 0.5f, float(by) + kBlock * 0.5f));
        const float margin = reach + std::max(l.blur, texel);
        state[i] = d > margin ? 0 : d < -margin ? 1 : 2;
      }
      for (int y = by; y < std::min(by + kBlock, cell.h); ++y)
        for (int x = bx; x < std::min(bx + kBlock, cell.w); ++x) {
          const Vec2 p = at(float(x) + 0.5f, float(y) + 0.5f);
          Color acc{0.f};  // premultiplied
          for (size_t i = 0; i < icon.layers.size(); ++i) {
            if (state[i] == 0) continue;
            const Layer& l = icon.layers[i];
            const float a = l.color.a * (state[i] == 1 ? 1.f : Cover(l, p, texel));
            acc = Color(Vec3(l.color) * a, a) + acc * (1.f - a);
          }
          uint8_t* out = &pixels[(size_t(cell.y + y) * SpriteAtlas::kSize + size_t(cell.x + x)) * 4];
          for (int c = 0; c < 4; ++c) out[c] = uint8_t(std::lround(std::clamp(acc[c], 0.f, 1.f) * 255.f));
        }
    }
}

// Level `level` over the rect [x0, x1) x [y0, y1) of its texels: each texel
// the mean of four of the level above (premultiplied, so edges do not darken).
void HalveRect(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int level, int x0, int y0, int x1,
               int y1) {
  const int size = SpriteAtlas::kSize >> level, srcSize = size * 2;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 4; ++c) {
        auto texel = [&](int sx, int sy) {
          return int(src[(size_t(sy) * size_t(srcSize) + size_t(sx)) * 4 + size_t(c)]);
        };
        const int sum = texel(2 * x, 2 * y) + texel(2 * x + 1, 2 * y) + texel(2 * x, 2 * y + 1) +
                        texel(2 * x + 1, 2 * y + 1);
        dst[(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
      }
}

}  // namespace

struct SpriteAtlas::Icons {
  std::vector<Icon> list;
};

SpriteAtlas::SpriteAtlas() = default;
SpriteAtlas::~SpriteAtlas() = default;
SpriteAtlas::SpriteAtlas(SpriteAtlas&&) noexcept = default;
SpriteAtlas& SpriteAtlas::operator=(SpriteAtlas&&) noexcept = default;

void SpriteAtlas::Build() {
  icons_ = std::make_unique<Icons>(Icons{MakeIcons()});
  levels_.clear();
  for (int size = kSize; size >= 1; size /= 2) levels_.emplace_back(size_t(size) * size_t(size) * 4, 0);
  cells_.clear();
  order_.clear();
  next_ = 0;
  int x = kSpritesPadding, y = kSpritesPadding, rowHeight = 0;
  for (size_t i = 0; i < icons_->list.size(); ++i) {
    const Icon& icon = icons_->list[i];
    SpriteCell cell{0, 0, int(std::lround(kCellPixels * icon.aspect)), kCellPixels};
    if (x + cell.w + kSpritesPadding > kSize) {
      x = kSpritesPadding;
      y += rowHeight + 2 * kSpritesPadding;
      rowHeight = 0;
    }
    if (y + cell.h + kSpritesPadding > kSize) break;  // full: later icons draw as solid rects
    cell.x = x;
    cell.y = y;
    x += cell.w + 2 * kSpritesPadding;
    rowHeight = std::max(rowHeight, cell.h);
    cells_[icon.name] = Entry{cell, i, false};
  }
  for (auto& [name, entry] : cells_) order_.push_back(&entry);
  std::sort(order_.begin(), order_.end(), [](const Entry* a, const Entry* b) { return a->icon < b->icon; });
}

// The icon's texels, then every mipmap level over its cell: the texels a
// level takes from the cell, rounded outwards, are those of a whole new
// chain, once the neighbours they also reach are drawn.
void SpriteAtlas::Rasterise(Entry& e) {
  if (e.drawn || levels_.empty()) return;
  e.drawn = true;
  const SpriteCell& c = e.cell;
  render::Rasterise(icons_->list[e.icon], c, levels_[0]);
  int x0 = c.x, y0 = c.y, x1 = c.x + c.w, y1 = c.y + c.h;
  for (size_t level = 1; level < levels_.size(); ++level) {
    x0 /= 2, y0 /= 2, x1 = (x1 + 1) / 2, y1 = (y1 + 1) / 2;
    HalveRect(levels_[level - 1], levels_[level], int(level), x0, y0, x1, y1);
  }
}

// The icon's cell joins what changed, once.
void SpriteAtlas::Count(Entry& e) {
  if (e.counted) return;
  e.counted = true;
  const SpriteCell& c = e.cell;
  if (changed_[2] <= changed_[0]) {
    changed_[0] = c.x, changed_[1] = c.y, changed_[2] = c.x + c.w, changed_[3] = c.y + c.h;
  } else {
    changed_[0] = std::min(changed_[0], c.x), changed_[1] = std::min(changed_[1], c.y);
    changed_[2] = std::max(changed_[2], c.x + c.w), changed_[3] = std::max(changed_[3], c.y + c.h);
  }
}

bool SpriteAtlas::RasteriseNext() {
  while (next_ < order_.size() && order_[next_]->counted) ++next_;
  if (next_ >= order_.size()) return false;
  Rasterise(*order_[next_]);
  Count(*order_[next_]);
  return true;
}

void SpriteAtlas::DrawAll() {
  for (Entry* e : order_) Rasterise(*e);
}

SpriteCell SpriteAtlas::TakeChanged() {
  const SpriteCell r{changed_[0], changed_[1], std::max(0, changed_[2] - changed_[0]),
                     std::max(0, changed_[3] - changed_[1])};
  changed_[0] = changed_[1] = changed_[2] = changed_[3] = 0;
  return r;
}

SpriteInfo SpriteAtlas::Find(const std::string& name) {
  const auto& shaderSprites = ShaderSprites();
  if (auto it = shaderSprites.find(name); it != shaderSprites.end()) return {it->second, {}, true};
  if (auto it = cells_.find(IconName(name)); it != cells_.end()) {
    Rasterise(it->second);
    Count(it->second);
    return {SpriteMode::Atlas, it->second.cell, true};
  }
  return {SpriteMode::Solid, {}, false};
}

std::vector<std::string> SpriteAtlas::Names() {
  std::vector<std::string> names;
  for (const auto& [name, mode] : ShaderSprites()) names.push_back(name);
  for (const Icon& icon : MakeIcons()) names.push_back(icon.name);
  return names;
}

}  // namespace tare::render
