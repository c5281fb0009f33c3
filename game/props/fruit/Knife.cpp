/*
 * Runs the knife's three cuts as one pipeline. A contact picks a table entry by the touched
 * object's name, the entry checks the references it needs, and an Interaction method hands
 * KnifeAnima a closure to run once the sawing ends. That closure calls Cut, which swaps fruit for
 * pieces and ends the interaction; KnifeAnima's completion then reparents the knife. The coconut
 * and whole watermelon rely on authored fields, whereas a half first overwrites `animaTarget` and
 * its own two fields through TakeHalf.
 */
#include "game/props/fruit/Knife.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/props/fruit/Coco.h"
#include "game/props/fruit/FruitLocal.h"
#include "game/props/fruit/Watermelon.h"
#include "game/props/fruit/WatermelonHalf.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr float kSawSeconds = 0.25f;  // one stroke out or back
constexpr int kSawPlays = 4;          // out, back, out, back: 1 s
constexpr float kSawLength = 1.f;     // along the pose target's local X
}  // namespace

void Knife::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_Compound", effect_Compound);
  f("animaTarget", animaTarget);
  f("coco", coco);
  f("compoundObj_Coco", compoundObj_Coco);
  f("watermelon", watermelon);
  f("compoundObj_Watermelon", compoundObj_Watermelon);
  // Values authored for these two are overwritten by TakeHalf before the half's cut reads them.
  f("watermelonHalf", watermelonHalf);
  f("compoundObj_WatermelonHalf", compoundObj_WatermelonHalf);
}

const InteractionTable& Knife::Interactions() const {
  using K = InteractionKind;
  // Built once and shared by every knife, so the handlers capture nothing and receive the knife as
  // an argument.
  static const InteractionTable table = {
      On<Knife>(DataManager::name_Coco, K::Cut,
                [](Knife& knife, Object&) {
                  // The touched object is ignored here: the check and the cut both use the `coco`
                  // field, so that field decides which coconut gets hidden.
                  if (interaction::Missing(knife, "InteractionCoco",
                                           {{"coco", bool(knife.coco)},
                                            {"animaTarget", bool(knife.animaTarget)},
                                            {"effect_Compound", bool(knife.effect_Compound)},
                                            {"compoundObj_Coco", fruit::AllSet(knife.compoundObj_Coco)}}))
                    return false;  // the protocol puts the knife back
                  knife.InteractionCoco();
                  return true;
                }),
      On<Knife>(DataManager::name_Watermelon, K::Cut,
                [](Knife& knife, Object&) {
                  if (interaction::Missing(
                          knife, "InteractionWatermelon",
                          {{"watermelon", bool(knife.watermelon)},
                           {"animaTarget", bool(knife.animaTarget)},
                           {"effect_Compound", bool(knife.effect_Compound)},
                           {"compoundObj_Watermelon", fruit::AllSet(knife.compoundObj_Watermelon)}}))
                    return false;
                  knife.InteractionWatermelon();
                  return true;
                }),
      On<Knife>(DataManager::name_WatermelonHalf, K::Cut,
                [](Knife& knife, Object& other) {
                  // Several halves can share the dispatch name, so this entry needs the touched
                  // object itself to know which one to cut.
                  if (!knife.TakeHalf(other)) return false;
                  knife.InteractionWatermelonHalf();
                  return true;
                }),
  };
  return table;
}

// The touched half brings the pose target and the pieces. They are checked
// before anything is copied, so a refused half leaves the knife's authored
// target for the coconut and the whole watermelon as it was.
bool Knife::TakeHalf(Object& other) {
  WatermelonHalf* half = other.Get<WatermelonHalf>();
  // The `half &&` guards let the list be built when the component is absent: each dependent entry
  // is then false instead of dereferencing null.
  if (interaction::Missing(
          *this, "InteractionWatermelonHalf",
          {{"a WatermelonHalf on the touched object", half != nullptr},
           {"the half's animaTarget", half && half->animaTarget},
           {"the half's compoundObj_WatermelonHalf", half && fruit::AllSet(half->compoundObj_WatermelonHalf)},
           {"effect_Compound", bool(effect_Compound)}}))
    return false;
  watermelonHalf = half;
  // A copy, so the closure that runs after the sawing reads the knife's own list and not the
  // half's.
  compoundObj_WatermelonHalf = half->compoundObj_WatermelonHalf;
  animaTarget = half->animaTarget;
  return true;
}

void Knife::InteractionCoco() {
  // `coco` is read when the sawing ends, not when it starts; if the reference is empty by then,
  // Cut receives an empty ObjRef and skips it.
  KnifeAnima([this] { Cut(ObjRef(object()), coco ? ObjRef(coco->object()) : ObjRef(), compoundObj_Coco); });
}

void Knife::InteractionWatermelon() {
  KnifeAnima([this] {
    Cut(watermelon ? ObjRef(watermelon->object()) : ObjRef(), ObjRef(object()), compoundObj_Watermelon);
  });
}

void Knife::InteractionWatermelonHalf() {
  KnifeAnima([this] {
    Cut(watermelonHalf ? ObjRef(watermelonHalf->object()) : ObjRef(), ObjRef(object()),
        compoundObj_WatermelonHalf);
  });
}

// The knife takes the pose target's pose at once and saws along its local X.
// The animation belongs to the knife's object: if that goes, so does the rest.
void Knife::KnifeAnima(std::function<void()> action) {
  Transform& t = object().transform();
  // Parenting comes before the pose reset because local values are relative to the current parent;
  // zeroed first, the knife would land on its old parent's origin instead.
  object().SetParent(animaTarget.get(), true);
  t.SetLocalPosition(Vec3(0.f));
  t.SetLocalRotation(QuatIdentity());
  cue::Play(world(), DataManager::audio_Cut);
  // The local x was just set to 0, so the stroke runs to 0 + 1 = 1. Four yoyo plays of 0.25 s end
  // back at 0; an odd count would leave the knife at 1.
  world()
      .tweens()
      .Float(
          ObjRef(object()), [&t] { return t.localPosition().x; },
          [&t](float x) {
            // Only x is replaced; y and z keep their current values.
            Vec3 p = t.localPosition();
            p.x = x;
            t.SetLocalPosition(p);
          },
          t.localPosition().x + kSawLength, kSawSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(kSawPlays, LoopType::Yoyo)
      .OnComplete([this, action = std::move(action)] {
        // Runs before the reparenting, so the pose that Cut's EndInteraction leaves is the one
        // carried over to the level. Calling an empty std::function would throw, hence the test.
        if (action) action();
        // Back under the level, keeping the world pose the action left.
        const MapManager* maps = MapManager::Instance(world()).get();
        const Map* level = maps ? maps->currentMap.get() : nullptr;
        if (level)
          object().SetParent(&level->object(), true);
        else
          LogError(std::string("Knife '") + object().Path() +
                   "': no current level to return to; the knife stays under its pose target");
        // Reached with or without a level, so the sawing cue ends either way.
        cue::Stop(world(), DataManager::audio_Cut);
      });
}

// `pieces` refers to one of the knife's own lists and is used only during this call.
void Knife::Cut(ObjRef first, ObjRef second, const std::vector<ObjRef>& pieces) {
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
  cue::Vibrate(world());
  if (Object* o = first.get()) o->SetActive(false);
  if (Object* o = second.get()) o->SetActive(false);
  fruit::Show(pieces);
  // Still reached after the knife has hidden itself, since this is a plain call and not a routine
  // that hiding would end.
  EndInteraction();
}

}  // namespace tare
