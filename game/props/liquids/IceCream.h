#pragma once
// An ice cream. On the alcohol burner it melts one step: its body shrinks by
// an equal share through blend shape 0 over 0.5 s, snapping to fully shrunk
// on the step that would reach 90 or more, and after 1 s it loses
// `weightReduce_AlcoholBurner`. The number of steps is fixed at the first
// frame from the weight above `minWeight`.
//
// Content: the ice cream's object (tagged "Prop", with a trigger box) carries
// a SkinnedMesh on the same object whose blend shape 0 is the melted shape
// (0 whole, 100 fully shrunk).
//   target_AlcoholBurner   an empty object on the burner; the ice cream jumps
//                          to its position (its rotation stays)
// Dispatch: "AlcoholBurner" (the burner's object name, tagged "Prop").

#include "engine/render/Render.h"
#include "game/play/Prop.h"

namespace tare {

class IceCream : public Prop {
  TARE_COMPONENT(IceCream)
  int32_t weightReduce_AlcoholBurner = 0;
  ObjRef target_AlcoholBurner;

  void Declare(Fields& f) override;
  const InteractionTable& Interactions() const override;
  void OnFirstFrame() override;
  void OnFrame() override;
  // The burner routine (its name is the authored one).
  Routine InteractionSaltPile();

  int32_t shrinkNum() const { return _shrinkNum; }
  bool shrinking() const { return _isShrink; }

 protected:
  bool HandlesContacts() const override { return true; }

 private:
  void BodyShrink();
  Ref<SkinnedMesh> _skinnedMeshRenderer;
  int32_t _shrinkNum = 0;
  bool _isShrink = false;
  float _shrinkValue = 0.f;
};

}  // namespace tare
