#pragma once
// Base of every draggable object: its integer weight and bounds, its rest
// pose, its on-scale and can-move flags, and the contact protocol that every
// interacting prop class follows.
//
// Contact protocol (OnContact): guard (not on the scale, held by the player,
// the other object tagged "Prop"), prelude (isCanMove false, drag released,
// state Pause), then dispatch through the class's table of interactions on
// the other object's name; no match puts the prop back (PutDown, isCanMove
// true). A plain Prop has no contact handler at all. Every interaction ends
// with PutDown() and isCanMove = true.
//
// The table is the one statement of what a class answers: the contact
// protocol dispatches through it, and the presentation (the partners' glow,
// the ghost hand's lessons) and the tools (the solver's moves) read it.

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Render.h"
#include "engine/time/Time.h"

namespace tare {

class CanvasWeight;
class WaterFlow;
class Prop;

// What an interaction does to the props, in the player's words. One kind per
// dispatch entry; docs/architecture.md lists what each covers.
enum class InteractionKind {
  Pour,      // a liquid moves from the held vessel into or over the partner
  Soak,      // a sponge takes up water (poured into it, or wiping a puddle)
  Squeeze,   // a wet sponge gives its water to a glass
  Dry,       // a sponge loses water to wind or heat
  Boil,      // water boils away on the burner
  Melt,      // heat melts or fuses the partner or the held prop (wax, ice, gold)
  Char,      // fire turns wood into charcoal
  Drill,     // a stick twirled on wood makes fire
  Salt,      // salt poured onto a pile or into a pan
  Dissolve,  // acid eats the ore away
  Cut,       // a knife cuts fruit
  Chop,      // an axe splits wood
  Grind,     // metal ground on the knife stone
  File,      // a file shapes a plank
  Fit,       // wood fitted to a knife as its hilt
};
inline constexpr int kInteractionKinds = 15;

// "pour", "soak", ...: the kind's name in settings keys, logs and tools.
const char* InteractionKindName(InteractionKind kind);
// False when `name` is no kind's name.
bool InteractionKindFromName(const std::string& name, InteractionKind* out);

// One dispatch entry: the partner's scene-object name, what kind of
// interaction it is, and how it starts. `start` returns true when the
// interaction runs (it ends itself with EndInteraction), false when the
// protocol is to put the prop back at once.
struct Interaction {
  std::string partner;
  InteractionKind kind = InteractionKind::Pour;
  std::function<bool(Prop& self, Object& other)> start;
};
using InteractionTable = std::vector<Interaction>;

// An entry whose start takes the prop as its own class.
template <class P, class F>
Interaction On(const char* partner, InteractionKind kind, F start) {
  return {partner, kind, [start](Prop& self, Object& other) { return start(static_cast<P&>(self), other); }};
}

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
  // What of the prop is search state: what play changes that a later move may
  // read (the weight and its bounds, whether it is free to move; a class adds
  // its own, such as a fire burning or a pan boiled dry). The solver tells
  // two states apart by these, by the props' places in the tree and names,
  // and by whether each is shown, touchable and on the scale; positions and
  // what only drawing reads never count. Integers and flags only.
  virtual void DeclareState(Fields& f);
  void OnFirstFrame() override;
  // Mends content the checker rejects, with an error: bounds the wrong way
  // round (maxWeight becomes minWeight), a weight outside its bounds
  // (clamped). Run on every prop of a level as it is set up.
  void ClampWeights();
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

  // The class's dispatch table; empty for the passive classes and a plain Prop.
  virtual const InteractionTable& Interactions() const;
  // The entry answering an object of this name, or null.
  const Interaction* InteractionWith(const std::string& partnerName) const;
  // The names the class answers, in table order.
  std::vector<std::string> PartnerNames() const;
  // Whether a contact of the held prop with another tagged prop ends the
  // drag: an interaction starts, or the prop pauses and snaps back. A plain
  // prop passes over others.
  bool AnswersContacts() const { return HandlesContacts(); }
  // The objects in the world now that a contact of this prop would start an
  // interaction with: active, tagged "Prop", with an enabled collider, named
  // in the table, and not this prop's own object. Scene order.
  std::vector<Object*> PartnersPresent() const;

  Vec3 initPos() const { return _initPos; }
  Quat initRota() const { return _initRota; }
  float liquideHeight() const { return _liquideHeight; }

 protected:
  // Classes with a contact handler return true (even with an empty table).
  virtual bool HandlesContacts() const { return false; }
  // The protocol's ending: rest pose, state Start, can move again.
  void EndInteraction();

 private:
  float _liquideHdightReduceNum = 0.f;
  float _liquideHeight = 0.f;
  Vec3 _initPos{0.f};
  Quat _initRota{1.f, 0.f, 0.f, 0.f};
};

}  // namespace tare
