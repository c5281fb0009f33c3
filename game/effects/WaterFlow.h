#pragma once
// A pouring stream. Attach to the stream object (with its own MeshRenderer,
// whose material draws up to "_high"); author the object hidden. Every time
// the object is shown the stream grows from 0 to `height` in 0.3 s; hiding
// the object removes it. It has no operation of its own: the pours show and
// hide its object.

#include "engine/render/Render.h"

namespace tare {

class WaterFlow : public Component {
  TARE_COMPONENT(WaterFlow)
  float height = 0.f;  // the stream's full height

  void Declare(Fields& f) override;
  void OnEnable() override;
  void OnFrame() override;

  float currentHeight() const { return _currentHeight; }

 private:
  Ref<MeshRenderer> _material;  // the stream's own renderer
  float _currentHeight = 0.f;
  uint64_t _growTween = 0;  // the growth of the last showing
};

}  // namespace tare
