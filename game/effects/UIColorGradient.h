#pragma once
// Colours a user-interface graphic (text or image) with a vertical gradient:
// its highest vertices take `topColor`, its lowest `bottomColor`, replacing
// the graphic's own colour. Attach beside the Image or Text.
//
// Colours are authored in 0..1 per channel and applied as 8-bit channels.
// One scratch list serves every instance on a thread (mesh rebuilds there run
// one after another), so a rebuild allocates nothing once the list has grown;
// it holds nothing between rebuilds.

#include <vector>

#include "engine/ui/UI.h"

namespace tare {

class UIColorGradient : public MeshModifier {
  TARE_COMPONENT(UIColorGradient)
  inline static thread_local std::vector<UIVertex> UIVertexList;
  Color topColor{255.f / 255.f, 235.f / 255.f, 4.f / 255.f, 1.f};  // yellow
  Color bottomColor{1.f, 0.f, 0.f, 1.f};                            // red

  void Declare(Fields& f) override;
  void ModifyMesh(std::vector<UIVertex>& triangles) override;
};

}  // namespace tare
