#pragma once
// The kitchen knife. Dragged onto the coconut, the whole watermelon or a
// watermelon half, it jumps under its pose target, saws along the target's
// local X (0 -> 1 -> 0 -> 1 -> 0, 1 s, "Cut" sounding), then the burst,
// "Compound" and a pulse come, the fruit and the knife are hidden and the
// fruit's result objects shown. The knife is used up by one cut: it ends
// hidden at its rest pose, a child of the current level's object again. No
// weight changes: the pieces bring their own authored weights.
//
// Content: the knife's object (any name, "Knife" by convention; tagged
// "Prop", with a trigger box), a child of the level object.
//   effect_Compound              a particle effect that stays visible when the
//                                knife is hidden (not a child of the knife)
//   animaTarget                  an empty object over the coconut or the whole
//                                watermelon, posed as the knife saws (its local
//                                X is the sawing direction); a half brings its
//                                own and it replaces this one when a half is cut
//   coco                         the Coco prop, object named "Coco"
//   compoundObj_Coco             the coconut's pieces, authored hidden
//   watermelon                   the Watermelon prop, object named "Watermelon"
//   compoundObj_Watermelon       the watermelon's pieces, authored hidden
//   watermelonHalf               taken from the touched half at contact
//   compoundObj_WatermelonHalf   taken from the touched half at contact
// Dispatch: "Coco", "Watermelon", "WatermelonHalf" (that object must carry a
// WatermelonHalf with its own `animaTarget` and `compoundObj_WatermelonHalf`).

#include <functional>
#include <vector>

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Coco;
class Watermelon;
class WatermelonHalf;

class Knife : public Prop {
  TARE_COMPONENT(Knife)
  Ref<ParticleEffect> effect_Compound;
  ObjRef animaTarget;
  Ref<Coco> coco;
  std::vector<ObjRef> compoundObj_Coco;
  Ref<Watermelon> watermelon;
  std::vector<ObjRef> compoundObj_Watermelon;
  Ref<WatermelonHalf> watermelonHalf;
  std::vector<ObjRef> compoundObj_WatermelonHalf;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Each saws under `animaTarget` and then runs its cut result.
  void InteractionCoco();
  void InteractionWatermelon();
  void InteractionWatermelonHalf();
  // The sawing: under `animaTarget` at its pose, "Cut", 1 s of strokes; then
  // `action`, back under the current level's object, "Cut" stopped. Needs
  // `animaTarget` set. The animation belongs to the knife's object.
  void KnifeAnima(std::function<void()> action);

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  bool TakeHalf(Object& other);
  // The shared cut result: burst, cue, pulse, hide `first` then `second`,
  // show the pieces, put the knife back.
  void Cut(ObjRef first, ObjRef second, const std::vector<ObjRef>& pieces);
};

}  // namespace tare
