#include "game/effects/UIColorGradient.h"

#include <algorithm>
#include <cmath>

namespace tare {

namespace {

// A 0..1 channel as a 0..255 byte.
int ToByte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.f, 1.f) * 255.f)); }

// The integer part of bottom + (top - bottom) * t, channel by channel, in bytes.
Color Blend(const Color& bottom, const Color& top, float t) {
  Color out;
  for (int i = 0; i < 4; ++i) {
    const int b = ToByte(bottom[i]);
    const int tp = ToByte(top[i]);
    const float v = static_cast<float>(b) + static_cast<float>(tp - b) * t;
    out[i] = static_cast<float>(static_cast<int>(v)) / 255.f;
  }
  return out;
}

// Height on screen: graphics hand over their vertices in screen pixels with the
// origin at the top-left, so up is -y.
float Up(const UIVertex& v) { return -v.position.y; }

}  // namespace

void UIColorGradient::Declare(Fields& f) {
  MeshModifier::Declare(f);
  f("topColor", topColor);
  f("bottomColor", bottomColor);
}

void UIColorGradient::ModifyMesh(std::vector<UIVertex>& triangles) {
  if (!IsActiveAndEnabled()) return;
  UIVertexList.clear();
  UIVertexList.insert(UIVertexList.end(), triangles.begin(), triangles.end());
  if (UIVertexList.empty()) return;

  float bottom = Up(UIVertexList.front());
  float top = bottom;
  for (size_t i = 1; i < UIVertexList.size(); ++i) {
    const float y = Up(UIVertexList[i]);
    if (y > top)
      top = y;
    else if (y < bottom)
      bottom = y;
  }
  const float height = top - bottom;

  for (UIVertex& v : UIVertexList) {
    // A graphic of no height (all vertices level) takes the top colour.
    const float t = height > 0.f ? std::clamp((Up(v) - bottom) / height, 0.f, 1.f) : 1.f;
    v.color = Blend(bottomColor, topColor, t);
  }

  triangles.clear();
  triangles.insert(triangles.end(), UIVertexList.begin(), UIVertexList.end());
  UIVertexList.clear();
}

}  // namespace tare
