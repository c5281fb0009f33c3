#pragma once
// The sponge (scene object "Sponge"). Its weight above minWeight is the water
// it holds; it shows wet through "_Humidity" (1 wet, 0 dry) on the material
// of its skinned mesh, and the squeeze through blend shape 0. Dragged onto:
//   "Water"          squeezed: gives water to `water` (1 s; 0.35 s when
//                    nothing can move)
//   "ElectricFan"    dries by weightReduce_ElectricFan in the fan's wind
//   "AlcoholBurner"  dries by weightReduce_AlcoholBurner, steaming when wet
//   "Waterlogging"   wipes the puddle `waterlogging` and gains weightAdd_Waterlogging
//
// Content to build: a SkinnedMesh on the sponge's object (or a child) with
// blend shape 0 = squeezed and a "_Humidity" material float; sockets
// target_Water (over the glass, position and rotation), target_ElectricFan
// (in front of the fan, position only), target_AlcoholBurner (on the burner,
// position only), target_Waterlogging (on the puddle, position and rotation;
// the sponge rubs 1 unit along world +Z from there); water (the Water glass);
// effect_WaterDrip (drip under the squeezed sponge); electricFan (the
// ElectricFan component; the object touched at the fan is named "ElectricFan"
// and tagged "Prop"); effect_Steam; waterlogging (the puddle's Waterlogging
// component, on an object with a box collider that the wipe switches off).

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Water;
class ElectricFan;
class Waterlogging;

class Sponge : public Prop {
  TARE_COMPONENT(Sponge)
  int32_t weightReduce_Water = 0;
  ObjRef target_Water;
  Ref<Water> water;
  Ref<ParticleEffect> effect_WaterDrip;

  int32_t weightReduce_ElectricFan = 0;
  ObjRef target_ElectricFan;
  Ref<ElectricFan> electricFan;

  int32_t weightReduce_AlcoholBurner = 0;
  ObjRef target_AlcoholBurner;
  Ref<ParticleEffect> effect_Steam;

  int32_t weightAdd_Waterlogging = 0;
  ObjRef target_Waterlogging;
  Ref<Waterlogging> waterlogging;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  void OnFirstFrame() override;
  void OnFrame() override;

  Routine InteractionWater();
  Routine InteractionElectricFan();
  Routine InteractionAlcoholBurner();
  Routine InteractionWaterlogging();
  // Shows the sponge wet (1) or dry (0).
  void HumidityChange(bool isHumidity);

  int32_t blendValue() const { return _blendValue; }
  bool isStartBlend() const { return _isStartBlend; }
  SkinnedMesh* skinnedMesh() const { return _skinnedMeshRenderer.get(); }

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  // Animates the squeeze value to `value` in 0.3 s, then rests it at 0.
  void BlendShape(int32_t value);
  // The wipe's last step, when the rubbing animation completes.
  void WipeDone();

  Ref<SkinnedMesh> _skinnedMeshRenderer;
  int32_t _blendValue = 0;
  bool _isStartBlend = false;
};

}  // namespace tare
