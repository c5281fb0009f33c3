#pragma once
// An ice sheet that melts into a puddle. Attach to the ice object together
// with a Waterlogging component; the ice's own MeshRenderer blends from ice
// (0) to liquid (1) by "_freeze_to_liquid". Change() melts it over 1 s; then
// the object is renamed "Waterlogging", this component is disabled and the
// puddle component enabled, so a sponge can wipe it.
//
// The ice switches its object's puddle component off at its first frame: the
// puddle exists only after the melt.

#include "engine/render/Render.h"

namespace tare {

class IceSurface : public Component {
  TARE_COMPONENT(IceSurface)

  void OnFirstFrame() override;
  void OnFrame() override;
  void Change();

  float value() const { return _value; }
  bool isChange() const { return _isChange; }

 private:
  void Melted();
  bool _isChange = false;
  Ref<MeshRenderer> _material;  // the ice's own renderer
  float _value = 0.f;
};

}  // namespace tare
