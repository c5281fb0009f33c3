// CPU particles for ParticleEffect: bursts emitted at Play(), continuous
// emitters while playing. Simulated in world space; the GL backend draws them
// as camera-facing billboards.

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/RenderLocal.h"

namespace tare::render {

using nlohmann::json;

namespace {

// Emit stops adding at this many live particles, and ParseParticleStyle clamps count to it as
// well.
constexpr size_t kMaxParticles = 4000;  // per effect

// A missing key and a value that is not a number both give the fallback, so a bad field never
// rejects a whole style.
float Number(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// Takes three or four numbers, with alpha 1 when the fourth is left out. Every check comes before
// the write, so *out is untouched on failure.
bool ColourFrom(const json& v, Color* out) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  for (const json& x : v)
    if (!x.is_number()) return false;
  *out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.f};
  return true;
}

// Defaults that make each kind look like itself before any key is given.
void KindDefaults(ParticleStyle& s) {
  if (s.kind == "confetti") {
    s.count = 40, s.speed = 3.f, s.life = 1.2f, s.size = 0.08f;
    s.spread = 35.f, s.drag = 1.2f, s.square = true, s.gravity = 3.f;
    s.colors = {Color(1.f, 0.3f, 0.3f, 1.f), Color(1.f, 0.85f, 0.2f, 1.f), Color(0.3f, 0.8f, 0.4f, 1.f),
                Color(0.3f, 0.6f, 1.f, 1.f)};
  } else if (s.kind == "sparks") {
    // Grinding and filing: small hot specks thrown out fast, falling as they cool.
    s.count = 60, s.speed = 3.f, s.life = 0.6f, s.size = 0.06f;
    s.spread = 55.f, s.drag = 1.5f, s.gravity = 7.f, s.additive = true;
    s.colors = {Color(1.f, 0.95f, 0.7f, 1.f), Color(1.f, 0.75f, 0.3f, 1.f), Color(1.f, 0.55f, 0.15f, 1.f)};
  } else if (s.kind == "ash") {
    // Charring: grey flakes tossed up that drift down slowly, turning.
    s.count = 30, s.speed = 1.4f, s.life = 1.6f, s.size = 0.05f;
    s.spread = 50.f, s.drag = 2.2f, s.gravity = 0.5f, s.square = true;
    s.colors = {Color(0.18f, 0.17f, 0.17f, 0.95f), Color(0.35f, 0.34f, 0.33f, 0.9f),
                Color(0.62f, 0.6f, 0.58f, 0.8f)};
  } else if (s.kind == "juice") {
    // Cut fruit: round drops splashed up and falling back (red by default).
    s.count = 40, s.speed = 2.2f, s.life = 0.8f, s.size = 0.075f;
    s.spread = 50.f, s.drag = 0.8f, s.gravity = 8.f;
    s.colors = {Color(0.95f, 0.25f, 0.3f, 0.95f), Color(1.f, 0.45f, 0.45f, 0.9f)};
  } else if (s.kind == "chips") {
    // Splitting or shaping wood: tan chips flying out and falling, turning.
    s.count = 26, s.speed = 2.2f, s.life = 0.8f, s.size = 0.06f;
    s.spread = 60.f, s.drag = 1.f, s.gravity = 7.f, s.square = true;
    s.colors = {Color(0.9f, 0.74f, 0.5f, 1.f), Color(0.78f, 0.58f, 0.36f, 1.f), Color(0.6f, 0.42f, 0.25f, 1.f)};
  } else if (s.kind == "smoke" || s.kind == "steam") {
    s.count = 14, s.speed = 0.5f, s.life = 1.6f, s.size = 0.18f;
    // Update subtracts gravity from the vertical velocity, so a negative value makes the particles
    // rise.
    s.spread = 18.f, s.gravity = -0.4f, s.drag = 0.6f, s.colors = {Color(1.f, 1.f, 1.f, 0.5f)};
    if (s.kind == "smoke") s.colors = {Color(0.55f, 0.55f, 0.58f, 0.5f)};
  } else if (s.kind == "fire" || s.kind == "flame") {
    s.count = 40, s.speed = 0.5f, s.life = 0.45f, s.size = 0.14f;
    s.spread = 12.f, s.gravity = -1.2f, s.additive = true;
    s.colors = {Color(1.f, 0.55f, 0.15f, 0.9f), Color(1.f, 0.85f, 0.3f, 0.9f)};
  } else if (s.kind == "drip" || s.kind == "water") {
    s.count = 20, s.speed = 0.3f, s.life = 0.6f, s.size = 0.06f;
    // Emit turns this direction by the emitter's matrix, so it points down in the emitter's own
    // space, while gravity pulls along world y.
    s.spread = 8.f, s.gravity = 9.f, s.direction = Vec3(0.f, -1.f, 0.f);
    s.colors = {Color(0.45f, 0.7f, 1.f, 0.85f)};
  }
}

}  // namespace

ParticleStyle ParseParticleStyle(const json& j) {
  ParticleStyle s;
  if (!j.is_object()) return s;
  if (auto it = j.find("kind"); it != j.end() && it->is_string()) s.kind = it->get<std::string>();
  // Must run before the other keys are read: each lookup below falls back to the value the kind
  // has just set.
  KindDefaults(s);
  s.count = int(std::clamp(Number(j, "count", float(s.count)), 0.f, float(kMaxParticles)));
  // "lifetime" wins over "life", and the kind's value serves when neither is a number.
  s.life = std::max(0.01f, Number(j, "lifetime", Number(j, "life", s.life)));
  s.speed = Number(j, "speed", s.speed);
  s.size = std::max(0.f, Number(j, "size", s.size));
  // Follows the final size, so a size of 0.1 ends at 0.03 for a burst and at 0.18 for a continuous
  // emitter unless the key is given.
  s.sizeEnd = Number(j, "sizeEnd", s.burst() ? s.size * 0.3f : s.size * 1.8f);
  s.gravity = Number(j, "gravity", s.gravity);
  s.drag = std::max(0.f, Number(j, "drag", s.drag));
  s.spread = std::clamp(Number(j, "spread", s.spread), 0.f, 180.f);
  if (auto it = j.find("direction"); it != j.end() && it->is_array() && it->size() == 3 &&
                                     (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
    const Vec3 d{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    // Normalising a zero vector would give NaNs, so one too short keeps the earlier direction.
    if (glm::length(d) > 1e-6f) s.direction = glm::normalize(d);
  }
  std::vector<Color> colors;
  Color c;
  if (auto it = j.find("color"); it != j.end() && ColourFrom(*it, &c)) colors.push_back(c);
  if (auto it = j.find("colors"); it != j.end() && it->is_array())
    for (const json& v : *it)
      if (ColourFrom(v, &c)) colors.push_back(c);
  // "color" and the valid entries of "colors" add up. With none valid the kind's palette stays, so
  // an empty list never replaces it.
  if (!colors.empty()) s.colors = colors;
  if (auto it = j.find("additive"); it != j.end() && it->is_boolean()) s.additive = it->get<bool>();
  // Any other string turns square off, even for kinds that default to it.
  if (auto it = j.find("shape"); it != j.end() && it->is_string())
    s.square = it->get<std::string>() == "square";
  return s;
}

// Returns a value from 0 up to but not including 1: the top 24 bits fit a float exactly, so it
// cannot round up to 1. The state must not be zero, since xorshift would then stay at zero.
float ParticleSystem::Random() {
  // xorshift32: fixed seed, the same sequence on every run.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return float(seed_ >> 8) / float(1u << 24);
}

// Particles beyond the cap are dropped, not postponed. Adding or removing a Random() call here
// shifts the sequence for every later particle.
void ParticleSystem::Emit(const ParticleStyle& style, const Mat4& emitter, int n) {
  const Vec3 origin{emitter[3]};
  // The matrix may carry scale, so the axis is normalised again; if it has collapsed to nothing,
  // up is used instead.
  Vec3 axis = glm::mat3(emitter) * style.direction;
  axis = glm::length(axis) > 1e-9f ? glm::normalize(axis) : Vec3(0, 1, 0);
  // An orthonormal frame around the cone's axis.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  const Vec3 t = glm::normalize(glm::cross(helper, axis)), b = glm::cross(axis, t);
  const float cosSpread = std::cos(style.spread * kDegToRad);
  for (int i = 0; i < n && particles_.size() < kMaxParticles; ++i) {
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
    // instead of bunching them at the axis. With a spread of 60 degrees and a draw of 0.5, cosT is
    // 0.75, about 41 degrees off the axis.
    const float cosT = 1.f - Random() * (1.f - cosSpread);
    const float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
    const float phi = 2.f * glm::pi<float>() * Random();
    const Vec3 dir = axis * cosT + (t * std::cos(phi) + b * std::sin(phi)) * sinT;
    Particle p;
    p.position = origin + (Vec3(Random(), Random(), Random()) - 0.5f) * style.size;
    p.velocity = dir * style.speed * (0.6f + 0.4f * Random());
    // The palette must not be empty, as the modulo divides by its size.
    p.color = style.colors[size_t(Random() * float(style.colors.size())) % style.colors.size()];
    p.life = style.life * (0.7f + 0.3f * Random());
    p.size = style.size;
    p.angle = Random() * 6.2831853f;
    // Only square particles turn, at up to 7 radians per second either way.
    p.spin = style.square ? (Random() - 0.5f) * 14.f : 0.f;
    particles_.push_back(p);
  }
}

// Emission comes before motion, so new particles already move and age in the step that made them.
void ParticleSystem::Update(const ParticleStyle& style, bool playing, int plays, const Mat4& emitter,
                            float dt) {
  // Several plays since the last update give one burst: going from 2 to 5 emits count particles
  // once. This also runs when dt is zero.
  if (plays > seenPlays_ && style.burst()) Emit(style, emitter, style.count);
  seenPlays_ = plays;
  if (playing && !style.burst() && dt > 0.f) {
    // Here count is a rate per second, and the fraction left over is carried on. At 40 per second
    // and a dt of 0.02, the first step reaches 0.8 and emits none; the next reaches 1.6, emits one
    // and keeps 0.6.
    carry_ += float(style.count) * dt;
    const int n = int(carry_);
    carry_ -= float(n);
    Emit(style, emitter, n);
  }
  if (dt <= 0.f) return;
  // Held at zero so that a long step stops a particle instead of reversing it: drag 2.2 over half
  // a second would otherwise give -0.1.
  const float keep = std::max(0.f, 1.f - style.drag * dt);
  for (Particle& p : particles_) {
    p.velocity.y -= style.gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    p.age += dt;
  }
  // Runs after the loop, so nothing is erased while it iterates, and the survivors keep their
  // order.
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
}

}  // namespace tare::render
