/*
 * Runs the flamethrower's contacts as timed routines. The name of the touched object selects a
 * table entry, whose handler has Begin check the needed fields and then start the matching
 * coroutine. A routine typically glides to an authored pose, lights the flame, waits, puts the
 * flame out, applies the result to the partner and calls EndInteraction. Tween callbacks and
 * coroutine waits run side by side from the same start, so their durations must stay in step.
 * Partners are fetched again through their references after a wait and tested for null, since they
 * may have gone meanwhile.
 */
#include "game/props/fire_tools/Flamethrower.h"

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/effects/IceSurface.h"
#include "game/props/fire_tools/Candle.h"
#include "game/props/fire_tools/GoldIngot.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "game/props/liquids/InteractionLocal.h"
#include "game/props/liquids/Sponge.h"

namespace tare {

namespace {
// The burn times below include this glide: a long burn shows the flame for about 1.5 - 0.5 = 1 s,
// a short one for 0.5 s. A glide as long as the burn would leave no time between flame on and
// flame off.
constexpr float kApproachSeconds = 0.5f;
// W: seconds from the contact to flame off.
constexpr double kLongBurn = 1.5;   // candle, gold dust, treated ore, ice
constexpr double kShortBurn = 1.0;  // whole wood, half wood, sponge
constexpr float kOreShrunk = 0.8f;
// Counted from flame on, so the shrink ends at 0.5 + 0.9 = 1.4 s, just inside the 1.5 s long burn.
// Raising this above 1.0 would hide the ore while it still shrinks.
constexpr float kOreShrinkSeconds = 0.9f;
// What charring costs the wood: the whole piece, and one half.
constexpr int32_t kCharWhole = 8;
constexpr int32_t kCharHalf = 5;
// A charred half takes a name that nothing dispatches on.
constexpr const char* kCharcoalHalf = "CharcoalHalf";
}  // namespace

void Flamethrower::Declare(Fields& f) {
  Prop::Declare(f);
  f("effect_EmissionFire", effect_EmissionFire);
  f("effect_Compound", effect_Compound);
  f("weightReduce_Candle", weightReduce_Candle);
  f("target_Candle", target_Candle);
  f("candle", candle);
  f("weightReduce_GoldDust", weightReduce_GoldDust);
  f("target_GoldDust", target_GoldDust);
  f("goldIngot", goldIngot);
  f("target_GoldmineAfter", target_GoldmineAfter);
  f("goldmine_After", goldmine_After);
  f("goldIngot_goldmine", goldIngot_goldmine);
  f("target_WoodEntirety", target_WoodEntirety);
  f("woodEntirety", woodEntirety);
  f("CharcoalMaterial", CharcoalMaterial);
  f("woodHalf", woodHalf);
  f("weightReduce_IceSurface", weightReduce_IceSurface);
  f("target_IceSurface", target_IceSurface);
  f("iceSurface", iceSurface);
  f("weightReduce_Sponge", weightReduce_Sponge);
  f("weightReduce_SpongeSelf", weightReduce_SpongeSelf);
  f("target_Sponge", target_Sponge);
  f("sponge", sponge);
}

// Partners are reached through the authored fields; the touched object only
// picks the routine, except a half piece of wood, which is the one touched.
const InteractionTable& Flamethrower::Interactions() const {
  using F = Flamethrower;
  using K = InteractionKind;
  // Built once and shared by all flamethrowers, so the handlers capture nothing and take the
  // instance as their argument.
  static const InteractionTable table = {
      On<F>(DataManager::name_Candle, K::Melt,
            [](F& f, Object&) {
              return f.Begin(&F::InteractionCandle, "InteractionCandle",
                             {{"target_Candle", bool(f.target_Candle)}, {"candle", bool(f.candle)}});
            }),
      On<F>(DataManager::name_GoldDust, K::Melt,
            [](F& f, Object&) {
              // The dust is reached through the ingot, so the ingot is tested first and the &&
              // keeps a missing one from being dereferenced.
              return f.Begin(&F::InteractionGoldDust, "InteractionGoldDust",
                             {{"target_GoldDust", bool(f.target_GoldDust)},
                              {"goldIngot", bool(f.goldIngot)},
                              {"goldIngot.goldDust", f.goldIngot && f.goldIngot->goldDust}});
            }),
      On<F>(DataManager::name_GoldmineAfter, K::Melt,
            [](F& f, Object&) {
              return f.Begin(&F::InteractionGoldmineAfter, "InteractionGoldmineAfter",
                             {{"target_GoldmineAfter", bool(f.target_GoldmineAfter)},
                              {"goldmine_After", bool(f.goldmine_After)},
                              {"goldIngot_goldmine", bool(f.goldIngot_goldmine)}});
            }),
      On<F>(DataManager::name_WoodEntirety, K::Char,
            [](F& f, Object&) {
              Wood_Entirety* wood = f.woodEntirety.get();
              return f.Begin(&F::InteractionWoodEntirety, "InteractionWoodEntirety",
                             {{"target_WoodEntirety", bool(f.target_WoodEntirety)},
                              {"woodEntirety", wood != nullptr},
                              {"woodEntirety.wood_HalfLeft", wood && wood->wood_HalfLeft},
                              {"woodEntirety.wood_HalfRight", wood && wood->wood_HalfRight},
                              {"CharcoalMaterial", bool(f.CharcoalMaterial)}});
            }),
      On<F>(DataManager::name_WoodHalf, K::Char,
            [](F& f, Object& other) {
              // Stored before the check, so a touched object without a Wood_Half leaves the field
              // null and is refused, rather than burning the half from an earlier contact. The
              // pose is the one used for the whole wood.
              f.woodHalf = other.Get<Wood_Half>();
              return f.Begin(&F::InteractionWoodHalf, "InteractionWoodHalf",
                             {{"target_WoodEntirety", bool(f.target_WoodEntirety)},
                              {"a Wood_Half on the touched object", bool(f.woodHalf)},
                              {"CharcoalMaterial", bool(f.CharcoalMaterial)}});
            }),
      On<F>(DataManager::name_IceSurface, K::Melt,
            [](F& f, Object&) {
              return f.Begin(
                  &F::InteractionIceSurface, "InteractionIceSurface",
                  {{"target_IceSurface", bool(f.target_IceSurface)}, {"iceSurface", bool(f.iceSurface)}});
            }),
      On<F>(DataManager::name_Sponge, K::Dry,
            [](F& f, Object&) {
              return f.Begin(&F::InteractionSponge, "InteractionSponge",
                             {{"target_Sponge", bool(f.target_Sponge)}, {"sponge", bool(f.sponge)}});
            }),
  };
  return table;
}

// The gate before each routine: because the target was tested here, a routine can dereference it
// at its start without another check. False means nothing was started; true means the routine now
// owes an EndInteraction on every path out, or the interaction would never finish.
bool Flamethrower::Begin(Routine (Flamethrower::*routine)(), const char* name,
                         std::initializer_list<Needed> needed) {
  if (interaction::Missing(*this, name, needed)) return false;  // the protocol puts it back
  StartRoutine((this->*routine)());
  return true;
}

// ---------------------------------------------------------------- skeleton

void Flamethrower::Approach(const Object& target, std::function<void()> flameOn) {
  // The target's pose is read once, so a target that moves during the glide is not followed. Move
  // and turn run together for the same time.
  Transform& t = object().transform();
  Tweens& tweens = world().tweens();
  tweens.Move(t, target.transform().position(), kApproachSeconds).SetEase(Ease::Linear);
  Tween& turn = tweens.Rotate(t, target.transform().rotation(), kApproachSeconds).SetEase(Ease::Linear);
  // The callback hangs on the turn alone, so it runs once although two tweens finish. An empty
  // function, as the gold dust routine passes, is skipped.
  if (flameOn) turn.OnComplete(std::move(flameOn));
}

// The flame effect is not among the fields Begin checks, so it may be absent; the sound and the
// vibration still come.
void Flamethrower::FlameOn() {
  if (ParticleEffect* flame = effect_EmissionFire.get()) flame->Play();
  cue::Play(world(), DataManager::audio_Flamethrower);
  cue::Vibrate(world());
}

void Flamethrower::FlameOff() {
  if (ParticleEffect* flame = effect_EmissionFire.get()) flame->Stop();
  cue::Stop(world(), DataManager::audio_Flamethrower);
}

void Flamethrower::Burst() {
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
}

// Gives the piece the material held by the CharcoalMaterial renderer. A piece without its own
// renderer is logged and keeps its look, but the callers still rename it and take its weight.
void Flamethrower::Char(Prop& piece) {
  MeshRenderer* charcoal = CharcoalMaterial.get();
  MeshRenderer* own = piece.object().Get<MeshRenderer>();
  if (charcoal && own) {
    own->SetMaterial(charcoal->GetMaterial());
    return;
  }
  LogError("Flamethrower '" + object().Path() + "': '" + piece.object().Path() +
           "' has no MeshRenderer of its own to char");
}

// ---------------------------------------------------------------- routines

// The only routine that looks at whether the flamethrower is empty: empty, it
// glides there, waits and comes back with no flame and no change.
Routine Flamethrower::InteractionCandle() {
  Approach(*target_Candle, [this] {
    // Runs at 0.5 s, when the glide ends. The candle's own melt takes another 0.5 s and so is done
    // by 1 s, before the routine resumes at 1.5 s.
    if (IsEmpty()) return;
    FlameOn();
    if (Candle* c = candle.get()) {
      c->Ignition();
      c->Shrink();
    }
  });
  co_await Wait(kLongBurn);
  // Asked again before any weight is taken, so an empty run also skips FlameOff, having lit
  // nothing. The candle loses its own authored amount, the flamethrower the one in
  // weightReduce_Candle.
  if (!IsEmpty()) {
    if (Candle* c = candle.get()) c->WeightReduce(c->weightReduce_Flamethrower);
    WeightReduce(weightReduce_Candle);
    FlameOff();
  }
  EndInteraction();
}

// Flame on comes from a wait here, not from the turn's completion; the burst
// plays before the flame goes out.
Routine Flamethrower::InteractionGoldDust() {
  Approach(*target_GoldDust, nullptr);
  co_await Wait(kApproachSeconds);
  FlameOn();
  // The two waits add up to the long burn: 0.5 + 1.0 = 1.5 s from the contact.
  co_await Wait(kLongBurn - kApproachSeconds);
  // Written out instead of calling Burst and FlameOff, because their steps are interleaved here:
  // both effects change first, then both cues.
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  if (ParticleEffect* flame = effect_EmissionFire.get()) flame->Stop();
  cue::Play(world(), DataManager::audio_Compound);
  cue::Stop(world(), DataManager::audio_Flamethrower);
  // Dust and ingot are swapped in one step, so they are not seen together. If the ingot has gone,
  // neither changes, yet the flamethrower still pays its weight.
  if (GoldIngot* ingot = goldIngot.get()) {
    if (Object* dust = ingot->goldDust.get()) dust->SetActive(false);
    ingot->object().SetActive(true);
  }
  WeightReduce(weightReduce_GoldDust);
  EndInteraction();
}

// Costs no weight at all. The ore's shrink (0.9 s from flame on) ends before
// the ore is hidden.
Routine Flamethrower::InteractionGoldmineAfter() {
  Approach(*target_GoldmineAfter, [this] {
    FlameOn();
    if (Object* ore = goldmine_After.get())
      world().tweens().Scale(ore->transform(), kOreShrunk, kOreShrinkSeconds).SetEase(Ease::Linear);
  });
  // This wait starts together with the glide, not after it, so the callback above fires about 1 s
  // before the routine goes on.
  co_await Wait(kLongBurn);
  FlameOff();
  Burst();
  if (Object* ore = goldmine_After.get()) ore->SetActive(false);
  if (Object* ingot = goldIngot_goldmine.get()) ingot->SetActive(true);
  EndInteraction();
}

Routine Flamethrower::InteractionWoodEntirety() {
  Approach(*target_WoodEntirety, [this] { FlameOn(); });
  co_await Wait(kShortBurn);
  FlameOff();
  Burst();
  if (Wood_Entirety* wood = woodEntirety.get()) {
    // The halves only take the charred look; the weight comes off the whole piece alone, 8 in one
    // go.
    if (Wood_Half* left = wood->wood_HalfLeft.get()) Char(*left);
    if (Wood_Half* right = wood->wood_HalfRight.get()) Char(*right);
    // Contacts are matched by object name, so under the new name the wood no longer finds its
    // entry in this table and cannot be charred twice.
    wood->object().name = DataManager::name_Charcoal;
    wood->WeightReduce(kCharWhole);
  }
  EndInteraction();
}

// Burns the half that was touched (woodHalf is rewritten at every contact).
Routine Flamethrower::InteractionWoodHalf() {
  Approach(*target_WoodEntirety, [this] { FlameOn(); });
  co_await Wait(kShortBurn);
  FlameOff();
  Burst();
  if (Wood_Half* half = woodHalf.get()) {
    Char(*half);
    half->object().name = kCharcoalHalf;
    half->WeightReduce(kCharHalf);
  }
  EndInteraction();
}

// The melt runs on by itself; it changes no weight.
Routine Flamethrower::InteractionIceSurface() {
  Approach(*target_IceSurface, [this] {
    FlameOn();
    // The ice starts to change at flame on, and nothing here waits for it to finish: the
    // interaction ends at 1.5 s regardless.
    if (IceSurface* ice = iceSurface.get()) ice->Change();
  });
  co_await Wait(kLongBurn);
  FlameOff();
  WeightReduce(weightReduce_IceSurface);
  EndInteraction();
}

// A dry sponge sends the flamethrower back at once, without approaching.
// Whether the flamethrower is empty is not consulted.
Routine Flamethrower::InteractionSponge() {
  // Tested before the approach, so a dry sponge costs the flamethrower no weight. The early exit
  // must still end the interaction itself.
  if (sponge->weight <= sponge->minWeight) {
    EndInteraction();
    co_return;
  }
  Approach(*target_Sponge, [this] { FlameOn(); });
  co_await Wait(kShortBurn);
  FlameOff();
  WeightReduce(weightReduce_SpongeSelf);
  if (Sponge* s = sponge.get()) {
    s->WeightReduce(weightReduce_Sponge);
    // Compared after the reduction, so the sponge turns dry in the same run that brings it to its
    // minimum. With a minimum of 4, a sponge left at 7 stays wet and one left at 4 changes.
    if (s->weight <= s->minWeight) s->HumidityChange(false);
  }
  EndInteraction();
}

}  // namespace tare
