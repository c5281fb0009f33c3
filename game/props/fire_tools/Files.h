#pragma once
// A file. Dragged onto the plank it works along it: it becomes a child of
// `target_Plank` at that pose's origin, unturned, and strokes along its local
// X to 3.5 and back twice (1 s, "MakeBaseballBat" sounding). Then the burst
// and "Compound" play, the plank is hidden and the bat shown in its place.
// No weight changes: the bat brings its own authored weight.
//
// Content: the file's object (any name; tagged "Prop", with a trigger box).
//   target_Plank      an empty object at one end of the plank, its local X
//                     running along the plank; the stroke is 3.5 units of its
//                     space, so its scale fits the stroke to the plank (0.2
//                     for a plank 1.1 long). The file keeps its own size and
//                     stays its child after filing
//   effect_Compound   a particle effect at the plank (the burst)
//   plank             the Plank prop, object named "Plank", shown
//   baseballBat       the BaseballBat prop, authored hidden where the plank lies
// Dispatch: "Plank".

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class Plank;
class BaseballBat;

class Files : public Prop {
  TARE_COMPONENT(Files)
  ObjRef target_Plank;
  Ref<ParticleEffect> effect_Compound;
  Ref<Plank> plank;
  Ref<BaseballBat> baseballBat;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  // Starts the filing; its tween's completion turns the plank into the bat
  // and ends the interaction.
  void InteractionPlank();

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void PlankFiled();
};

}  // namespace tare
