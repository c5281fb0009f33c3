#include "game/play/Prop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/play/ActionNotes.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Mechanic.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Rules.h"
#include "game/ui/Tutor.h"

namespace tare {

namespace {

// A liquid that is not empty always shows at least this much and at most this
// much, so a nearly empty glass still reads as holding something and a full
// one never draws its surface through the rim.
constexpr float kLiquidLow = 0.3f;
constexpr float kLiquidHigh = 0.9f;

constexpr const char* kInteractionKindNames[kInteractionKinds] = {
    "pour", "soak",     "squeeze", "dry",  "boil",  "melt", "char", "drill",
    "salt", "dissolve", "cut",     "chop", "grind", "file", "fit"};

}  // namespace

const char* InteractionKindName(InteractionKind kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < kInteractionKinds ? kInteractionKindNames[i] : "?";
}

bool InteractionKindFromName(const std::string& name, InteractionKind* out) {
  for (int i = 0; i < kInteractionKinds; ++i)
    if (name == kInteractionKindNames[i]) {
      *out = static_cast<InteractionKind>(i);
      return true;
    }
  return false;
}

void Prop::Declare(Fields& f) {
  Component::Declare(f);
  f("id", id);
  f("canvasWeight", canvasWeight);
  f("weight", weight);
  f("minWeight", minWeight);
  f("maxWeight", maxWeight);
  f("onlyPosY", onlyPosY);
  f("liquidMaterial", liquidMaterial);
}

// The id too: some interactions take a partner's (a glass poured into a
// coconut half), and the scale lays its props out by it.
void Prop::DeclareState(Fields& f) {
  f("id", id);
  f("weight", weight);
  f("minWeight", minWeight);
  f("maxWeight", maxWeight);
  f("isCanMove", isCanMove);
}

void Prop::ClampWeights() {
  if (minWeight > maxWeight) {
    LogError("Prop '" + object().Path() + "': minWeight " + std::to_string(minWeight) +
             " is above maxWeight " + std::to_string(maxWeight) + "; maxWeight is taken as " +
             std::to_string(minWeight));
    maxWeight = minWeight;
  }
  if (weight >= minWeight && weight <= maxWeight) return;
  const int32_t clamped = std::clamp(weight, minWeight, maxWeight);
  LogError("Prop '" + object().Path() + "': weight " + std::to_string(weight) + " lies outside [" +
           std::to_string(minWeight) + ", " + std::to_string(maxWeight) + "]; clamped to " +
           std::to_string(clamped));
  weight = clamped;
}

// The pose here is the rest pose for the whole level: PutDown returns to it.
void Prop::OnFirstFrame() {
  const Transform& t = object().transform();
  _initPos = t.position();
  _initRota = t.rotation();
  if (!liquidMaterial) return;
  // The span is taken as an integer first, then divided in single precision.
  // Computed in 64 bits so extreme authored bounds cannot overflow.
  const int64_t span = int64_t{maxWeight} - int64_t{minWeight};
  _liquideHdightReduceNum = 1.f / static_cast<float>(span);
  SetLiquidHeight();
}

// The angles are degrees in the engine's fixed Euler convention, the one the
// level layouts are authored in.
void Prop::PutIn(Vec3 pos, Vec3 rotate) {
  isOnScale = true;
  Transform& t = object().transform();
  t.SetPosition(pos);
  t.SetRotation(QuatFromEuler(rotate));
}

// Removes the first occurrence only (the scale does not prevent duplicates),
// then lets the scale lay out and recount what is left.
void Prop::TakeAway() {
  isOnScale = false;
  ElectronicScale& scale = *GameManager::Instance(world())->electronicScale;
  auto it = std::find_if(scale.props.begin(), scale.props.end(),
                         [this](const Ref<Prop>& p) { return p.get() == this; });
  if (it != scale.props.end()) scale.props.erase(it);
  scale.PropsPos();
}

// At once, without animation; the state goes to Start whatever it was.
void Prop::PutDown() {
  GameState::Of(world()).GameStart();
  Transform& t = object().transform();
  t.SetPosition(_initPos);
  t.SetRotation(_initRota);
}

// The bound is tested on the weight before the change and the result is not
// clamped: callers that must stay in bounds ask WeightChangeValue first.
void Prop::WeightReduce(int32_t value) {
  if (weight <= minWeight) return;
  weight = rules::Saturate(int64_t{weight} - value);
  if (CanvasWeight* badge = canvasWeight.get()) badge->ShowReduceWeightUI(value);
}

void Prop::WeightAdd(int32_t value) {
  if (weight >= maxWeight) return;
  weight = rules::Saturate(int64_t{weight} + value);
  if (CanvasWeight* badge = canvasWeight.get()) badge->ShowAddWeightUI(value);
}

// The amount that may leave this prop for `prop` without taking this prop
// below its minimum or `prop` above its maximum. May be 0 or negative.
int32_t Prop::WeightChangeValue(Prop& prop, int32_t reduceValue) const {
  const int64_t r1 = int64_t{weight} - reduceValue < minWeight ? int64_t{weight} - minWeight : reduceValue;
  const int64_t r2 = prop.weight + r1 > prop.maxWeight ? int64_t{prop.maxWeight} - prop.weight : r1;
  return rules::Saturate(std::min(r1, r2));
}

const InteractionTable& Prop::Interactions() const {
  static const InteractionTable kNone;
  return kNone;
}

const Interaction* Prop::InteractionWith(const std::string& partnerName) const {
  for (const Interaction& entry : Interactions())
    if (entry.partner == partnerName) return &entry;
  return nullptr;
}

std::vector<std::string> Prop::PartnerNames() const {
  std::vector<std::string> names;
  for (const Interaction& entry : Interactions()) names.push_back(entry.partner);
  return names;
}

std::vector<Object*> Prop::PartnersPresent() const {
  std::vector<Object*> out;
  if (Interactions().empty()) return out;
  world().ForEachObject([&](Object& o) {
    if (rules::Reaches(*this, o, o.activeInHierarchy())) out.push_back(&o);
  });
  return out;
}

bool Prop::IsInteraction() const {
  const GameManager* gm = GameManager::Instance(world()).get();
  const PlayerOperation* player = gm ? gm->player.get() : nullptr;
  const Prop* held = player ? player->prop.get() : nullptr;
  return held && &held->object() == &object();
}

// The fraction is of the bare weight, not of the span above the minimum: a
// prop whose minimum is not 0 shows its level relative to zero weight.
void Prop::SetLiquidHeight() {
  float x = _liquideHdightReduceNum * static_cast<float>(weight);
  if (!(x >= kLiquidLow)) x = kLiquidLow;  // also catches NaN from equal bounds
  if (x > kLiquidHigh) x = kLiquidHigh;
  _liquideHeight = weight > minWeight ? x : 0.f;
  // Props without a liquid renderer keep the computed level and draw nothing.
  if (MeshRenderer* r = liquidMaterial.get())
    r->GetMaterial().SetFloat(material::kLiquidHigh, _liquideHeight);
}

// Only the held prop passes the guard; the other object of the contact gets
// the same call and returns at once.
void Prop::OnContact(Object& other) {
  if (!HandlesContacts()) return;
  if (isOnScale || !IsInteraction() || other.tag != DataManager::tag_Prop) return;

  // The drag ends here: the later release of the finger finds no held prop.
  isCanMove = false;
  PlayerOperation& player = *GameManager::Instance(world())->player;
  player.prop = nullptr;
  GameState::Of(world()).GamePause();

  const Interaction* entry = InteractionWith(other.name);
  // What the drag plays is read from the props as they stand before it.
  const std::optional<Mechanic> mechanic = MechanicOf(*this, other);
  if (entry && entry->start(*this, other)) {
    player.CountMove();
    ActionNotes::Of(world()).Start(object(), other);
    // A world without a tutor (a search) teaches nothing.
    Tutor* tutor = Tutor::Instance(world()).get();
    if (tutor && mechanic) tutor->Performed(*mechanic);
    return;
  }
  ActionNotes::Of(world()).Refuse(object(), other);
  EndInteraction();
}

void Prop::EndInteraction() {
  PutDown();
  isCanMove = true;
}

}  // namespace tare
