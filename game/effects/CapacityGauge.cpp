#include "game/effects/CapacityGauge.h"

#include <algorithm>
#include <cmath>

#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"
#include "game/props/liquids/IronPan.h"
#include "game/props/liquids/Sponge.h"

namespace tare {

namespace {

// The names of the bar's parts under a badge.
constexpr const char* kGaugeName = "CapacityGauge";
// Water's blue, for the sponge, whose own colour is not its water's.
constexpr Color kGaugeWater{0.2f, 0.5f, 0.95f, 1.f};

// The colour of what the prop holds, opaque.
Color GaugeLiquidColor(Prop& prop) {
  MeshRenderer* liquid = prop.liquidMaterial.get();
  if (auto* pan = dynamic_cast<IronPan*>(&prop)) liquid = pan->material_WaterIronPan.get();
  if (!liquid) return kGaugeWater;
  Color c = liquid->GetMaterial().color;
  c.a = 1.f;
  return c;
}

// A bar part: left-anchored in its parent, `inset` in from top and bottom; GaugeSpan sets it across.
RectTransform& GaugePart(Object& parent, const char* name, const char* sprite, Color color, float inset) {
  RectTransform& rt = *present::NewImage(parent, name, sprite, color).object().Get<RectTransform>();
  rt.anchorMin = Vec2(0.f, 0.f);
  rt.anchorMax = Vec2(0.f, 1.f);
  rt.pivot = Vec2(0.f, 0.5f);
  rt.sizeDelta = Vec2(0.f, -2.f * inset);
  return rt;
}

void GaugeSpan(RectTransform& rt, float x, float w) {
  rt.anchoredPosition.x = x;
  rt.sizeDelta.x = std::max(0.f, w);
  rt.object().SetActive(w > 0.5f);
}

}  // namespace

void CapacityGauge::Declare(Fields& f) {
  Component::Declare(f);
  f("longest", longest);
  f("shortest", shortest);
  f("height", height);
  f("tickSpacing", tickSpacing);
  f("easeSeconds", easeSeconds);
  f("track", track);
  f("outline", outline);
  f("floor", floor);
  f("tick", tick);
}

bool CapacityGauge::HasCapacity(const Prop& prop) {
  return prop.liquidMaterial || dynamic_cast<const Sponge*>(&prop) || dynamic_cast<const IronPan*>(&prop);
}

// A round number of grams: 10, 20, 25, 50, 100, 200, 250, 500, then thousands.
// Past the table the steps go on 1, 2, 5 times a power of ten, so a capacity
// up to the 32-bit range still gets its ticks `spacing` apart (a few, never
// millions of objects).
int64_t CapacityGauge::TickGrams(float unitsPerGram, float spacing) {
  static const int kSteps[] = {10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000};
  for (int step : kSteps)
    if (float(step) * unitsPerGram >= spacing) return step;
  for (int64_t decade = 10000;; decade *= 10)
    for (int64_t step : {decade, 2 * decade, 5 * decade})
      if (float(step) * unitsPerGram >= spacing || step > (int64_t{1} << 32)) return step;
}

const CapacityGauge::Drawn* CapacityGauge::DrawnFor(const Prop& prop) const {
  for (const Bar& b : _bars)
    if (b.prop.get() == &prop && b.root) return &b.drawn;
  return nullptr;
}

void CapacityGauge::OnLateFrame() {
  Map* level = present::CurrentLevel(world());
  if (level != _level.get()) NewLevel(level);
  for (Bar& bar : _bars) Update(bar);
}

// Every prop of the level with a capacity gets a bar, those shown later (the
// water of a melted ice) too, so the ruler holds for the whole level.
void CapacityGauge::NewLevel(Map* level) {
  _bars.clear();
  _level = level;
  int32_t largest = 0;
  present::ForEachLevelProp(world(), [&](Prop& p) {
    if (!HasCapacity(p) || !p.canvasWeight) return;
    largest = std::max(largest, p.maxWeight);
    Bar& bar = _bars.emplace_back();
    bar.prop = &p;
  });
  _unitsPerGram = largest > 0 ? longest / float(largest) : 0.f;
}

// The track, its outline and ticks for the prop's maximum; the floor and the
// fill are sized by Update.
void CapacityGauge::Build(Bar& bar) {
  Prop& p = *bar.prop;
  if (Object* old = bar.root.get()) world().Destroy(*old);
  bar.max = p.maxWeight;
  const float width = std::max(shortest, float(std::max(0, p.maxWeight)) * _unitsPerGram);
  Object& root = world().CreateObject(kGaugeName, &p.canvasWeight->object());
  auto& rt = root.Add<RectTransform>();
  rt.anchorMin = rt.anchorMax = Vec2(0.5f, 0.f);
  rt.pivot = Vec2(0.5f, 1.f);
  rt.anchoredPosition = Vec2(0.f, -3.f);
  rt.sizeDelta = Vec2(width, height);
  GaugeSpan(GaugePart(root, "Outline", "pill", outline, 0.f), 0.f, width);
  GaugeSpan(GaugePart(root, "Track", "pill", track, 2.f), 2.f, width - 4.f);
  bar.fillRect = Ref<RectTransform>(&GaugePart(root, "Fill", "pill", GaugeLiquidColor(p), 2.f));
  bar.floorRect = Ref<RectTransform>(&GaugePart(root, "Floor", "pill", floor, 2.f));
  const float perGram = p.maxWeight > 0 ? width / float(p.maxWeight) : 0.f;
  const int64_t step = TickGrams(perGram, tickSpacing);
  bar.drawn = Drawn{width, 0.f, 0.f, 0};
  for (int64_t g = step; perGram > 0.f && g < p.maxWeight; g += step) {
    RectTransform& t = GaugePart(root, "Tick", "solid", tick, height * 0.3f);
    GaugeSpan(t, float(g) * perGram - 1.f, 2.f);
    ++bar.drawn.ticks;
  }
  bar.root = root;
  bar.min = p.minWeight - 1;  // so that Update sizes the floor
  bar.fillFrom = bar.fillTarget = std::clamp(float(p.weight), 0.f, float(p.maxWeight)) * perGram;
  bar.t = 1.f;
}

void CapacityGauge::Update(Bar& bar) {
  Prop* p = bar.prop.get();
  if (!p || !p->canvasWeight) return;
  if (!bar.root || bar.max != p->maxWeight) Build(bar);
  RectTransform* floorRect = bar.floorRect.get();
  RectTransform* fillRect = bar.fillRect.get();
  if (!floorRect || !fillRect) return;
  const float width = bar.drawn.track;
  const float perGram = p->maxWeight > 0 ? width / float(p->maxWeight) : 0.f;
  auto at = [&](int32_t grams) {
    return std::clamp(float(grams), 0.f, float(std::max(0, p->maxWeight))) * perGram;
  };
  if (bar.min != p->minWeight) {
    bar.min = p->minWeight;
    bar.drawn.floor = at(p->minWeight);
    // A floor of a few grams still shows as a sliver past the track's round end.
    GaugeSpan(*floorRect, 2.f, bar.drawn.floor > 0.f ? std::max(bar.drawn.floor - 2.f, height * 0.5f) : 0.f);
  }
  const float target = at(p->weight);
  if (target != bar.fillTarget) bar.fillFrom = bar.drawn.fill, bar.fillTarget = target, bar.t = 0.f;
  const float step = easeSeconds > 0.f ? world().clock().deltaTime / easeSeconds : 1.f;
  bar.t = std::min(1.f, bar.t + step);
  bar.drawn.fill = bar.fillFrom + (bar.fillTarget - bar.fillFrom) * bar.t;
  GaugeSpan(*fillRect, 2.f, bar.drawn.fill > 0.f ? std::max(bar.drawn.fill - 2.f, height * 0.5f) : 0.f);
}

}  // namespace tare
