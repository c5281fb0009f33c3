#pragma once
// A pan of salt water. On the alcohol burner its water boils away in one go:
// the water level sinks to nothing, the salt crust rises into view, and after
// 2.5 s the pan's weight and minimum both become `changeWeight`. Once dry
// (`isEvaporation`), the salt bag can salt it.
//
// Content: the pan's object is named "IronPan" (the salt bag dispatches on
// it), tagged "Prop", with a trigger box and a weight badge (`canvasWeight`).
//   target_AlcoholBurner   an empty object on the burner; the pan jumps to its
//                          position (its rotation stays)
//   material_WaterIronPan  a child mesh renderer drawing the water, whose
//                          material float "_liquid_high" is the water level
//   saltPile               a child object (the salt crust) sunk below the
//                          pan's floor; it rises to local height 0
//   effect_Steam           a particle effect over the pan (steam)
//   effect_Fire            the burner's flame particle effect
// Dispatch: "AlcoholBurner" (the burner's object name, tagged "Prop").

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class IronPan : public Prop {
  TARE_COMPONENT(IronPan)
  int32_t changeWeight = 0;
  ObjRef target_AlcoholBurner;
  Ref<MeshRenderer> material_WaterIronPan;
  ObjRef saltPile;
  Ref<ParticleEffect> effect_Steam;
  Ref<ParticleEffect> effect_Fire;
  bool isEvaporation = false;

  void Declare(Fields& f) override;
  void DeclareState(Fields& f) override;
  const InteractionTable& Interactions() const override;
  void OnFrame() override;
  Routine InteractionAlcoholBurner();

  bool evaporating() const { return _isEvaporation; }
  float evaporationValue() const { return _evaporationValue; }

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  bool _isEvaporation = false;
  float _evaporationValue = 0.f;
};

}  // namespace tare
