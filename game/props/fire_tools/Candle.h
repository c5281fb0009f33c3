#pragma once
// A candle that the flamethrower lights and melts. Passive in contact: dropped
// onto any prop it pauses and snaps back. Each lighting melts it one step: the
// melt blend shape (index 0, 0 whole .. 100 melted) moves on by
// 100 / ((weight - minWeight) / weightReduce_Flamethrower) over 0.5 s, in
// integer arithmetic, snapping to 100 from 90 on; then the flame sinks with
// the wax (local height 2.06 whole .. 1.26 melted).
//
// Content: the object is named "Candle" (the flamethrower dispatches on it),
// tagged "Prop", with a trigger box and a SkinnedMesh on the candle's own
// object whose blend shape 0 is the melt.
//   effect_Fire                the flame: a ParticleEffect on a child object
//                              placed at local height 2.06 above the candle's
//                              base (its x and z are kept when it sinks)
//   weightReduce_Flamethrower  weight lost per lighting (the flamethrower
//                              applies it); also sets the melt step size
// The flamethrower that lights it holds the reference (its `candle` field).

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Candle : public Prop {
  TARE_COMPONENT(Candle)
  Ref<ParticleEffect> effect_Fire;
  int32_t weightReduce_Flamethrower = 0;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnFrame() override;
  // One melt step over 0.5 s, then the flame moves down with the wax.
  void Shrink();
  // Lights the flame unless it burns already.
  void Ignition();
  // Puts the flame out if it burns. Nothing in the game calls it.
  void Extinguish();

  bool isFire() const { return _isFire; }
  bool isShrink() const { return _isShrink; }
  float shrinkValue() const { return _shrinkValue; }

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void FirePos();
  Ref<SkinnedMesh> _skinnedMeshRenderer;
  bool _isFire = false;
  float _shrinkValue = 0.f;
  bool _isShrink = false;
  float _valueShrink = 0.f;
};

}  // namespace tare
