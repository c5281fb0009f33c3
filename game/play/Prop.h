#pragma once
// Base of every draggable object: its integer weight and bounds, its rest
// pose, its on-scale and can-move flags, and the contact protocol that every
// interacting prop class follows.
//
// Contact protocol (OnContact): guard (not on the scale, held by the player,
// the other object tagged "Prop"), prelude (isCanMove false, drag released,
// state Pause), then Interact(other) dispatches on the other object's name;
// no match puts the prop back (PutDown, isCanMove true). A plain Prop has no
// contact handler at all. Every interaction ends with PutDown() and
// isCanMove = true.

#include "engine/render/Render.h"
#include "engine/time/Time.h"

namespace tare {

class CanvasWeight;
class WaterFlow;

class Prop : public Component {
  TARE_COMPONENT(Prop)
  int32_t id = 0;
  Ref<CanvasWeight> canvasWeight;
  int32_t weight = 0;
  int32_t minWeight = 0;
  int32_t maxWeight = 0;
  float onlyPosY = 0.f;
  bool isOnScale = false;
  bool isCanMove = true;
  Ref<MeshRenderer> liquidMaterial;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnContact(Object& other) final;

  void PutIn(Vec3 pos, Vec3 rotate);
  void TakeAway();
  void PutDown();
  // Test only their own bound, before the change, and do not clamp.
  void WeightReduce(int32_t value);
  void WeightAdd(int32_t value);
  // How much may move from this prop into `prop` within both bounds (<= 0: none).
  int32_t WeightChangeValue(Prop& prop, int32_t reduceValue) const;
  bool IsInteraction() const;
  void SetLiquidHeight();
  // The shared pour (game/play/PowerWater.cpp): tilt to `target`, stream,
  // move as much weight as both bounds allow into `prop`, put back.
  Routine PowerWater(ObjRef target, Ref<WaterFlow> waterFlow, Ref<Prop> prop, int32_t reduveValue);

  Vec3 initPos() const { return _initPos; }
  Quat initRota() const { return _initRota; }
  float liquideHeight() const { return _liquideHeight; }

 protected:
  // Classes with a contact handler return true (even with an empty table).
  virtual bool HandlesContacts() const { return false; }
  // Dispatch on other.name; start the interaction and return true on a match.
  virtual bool Interact(Object& /*other*/) { return false; }
  // The protocol's ending: rest pose, state Start, can move again.
  void EndInteraction();

 private:
  float _liquideHdightReduceNum = 0.f;
  float _liquideHeight = 0.f;
  Vec3 _initPos{0.f};
  Quat _initRota{1.f, 0.f, 0.f, 0.f};
};

}  // namespace tare
