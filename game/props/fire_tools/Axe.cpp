#include "game/props/fire_tools/Axe.h"

#include <string>

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/play/CanvasWeight.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "game/props/liquids/InteractionLocal.h"

namespace tare {

namespace {
constexpr int32_t kOpenInPlace = 1;  // scheme 1: the halves open and become props
constexpr int32_t kSwapPieces = 2;   // scheme 2: authored pieces are swapped
constexpr size_t kSwapCount = 4;     // hidden 0 and 1, shown 2 and 3

constexpr double kSettleSeconds = 0.2;  // in the chopping pose before the swing
const Vec3 kSwingTo{0.f, 90.f, 0.f};
constexpr float kSwingSeconds = 0.5f;
constexpr float kBackDelay = 0.51f;  // the back swing starts just after the swing
constexpr float kBackSeconds = 0.1f;
constexpr float kOpenDegrees = 100.f;
constexpr float kOpenSeconds = 0.3f;

void SetColliderEnabled(Object& o, bool on) {
  if (BoxCollider* box = o.Get<BoxCollider>()) box->SetEnabled(on);
}

void ShowBadge(const Prop& p, bool shown) {
  if (CanvasWeight* badge = p.canvasWeight.get()) badge->object().SetActive(shown);
}

// A badge moves under its half (keeping where it is), so it follows the half
// when the half is dragged.
void AttachBadge(Prop& half) {
  if (CanvasWeight* badge = half.canvasWeight.get()) badge->object().SetParent(&half.object(), true);
}

Wood_Half* HalfAt(const Object& whole, size_t index) {
  Object* child = whole.child(index);
  return child ? child->Get<Wood_Half>() : nullptr;
}
}  // namespace

void Axe::Declare(Fields& f) {
  Prop::Declare(f);
  f("schemeIndex", schemeIndex);
  f("target_WoodEntirety", target_WoodEntirety);
  f("wood_Entirety", wood_Entirety);
  f("effect_Compound", effect_Compound);
  f("woodHalfs", woodHalfs);
}

const InteractionTable& Axe::Interactions() const {
  static const InteractionTable table = {
      On<Axe>(DataManager::name_WoodEntirety, InteractionKind::Chop,
              [](Axe& axe, Object&) {
                axe.StartRoutine(axe.InteractionWoodEntirety());
                return true;
              }),
  };
  return table;
}

Routine Axe::InteractionWoodEntirety() {
  // Content with no outcome for the swing would leave the game paused for
  // good: the axe goes back instead.
  if (!CanChop()) {
    EndInteraction();
    co_return;
  }
  Transform& t = object().transform();
  object().SetParent(target_WoodEntirety.get(), true);
  t.SetLocalPosition(Vec3(0.f));
  t.SetLocalRotation(QuatIdentity());
  co_await Wait(kSettleSeconds);

  Tweens& tweens = world().tweens();
  tweens.RotateLocalEuler(t, kSwingTo, kSwingSeconds).SetEase(Ease::Linear);
  tweens.RotateLocalEuler(t, Vec3(0.f), kBackSeconds)
      .SetDelay(kBackDelay)
      .SetEase(Ease::Linear)
      .OnComplete([this] {
        if (schemeIndex == kOpenInPlace)
          OpenHalves();
        else
          SwapPieces();
      });
}

bool Axe::CanChop() {
  const std::string who = "Axe '" + object().Path() + "': ";
  if (schemeIndex != kOpenInPlace && schemeIndex != kSwapPieces) {
    LogError(who + "schemeIndex " + std::to_string(schemeIndex) +
             " is neither 1 nor 2; the wood is not chopped and the axe is put back");
    return false;
  }
  if (interaction::Missing(*this, "InteractionWoodEntirety",
                           {{"target_WoodEntirety", bool(target_WoodEntirety)},
                            {"wood_Entirety", bool(wood_Entirety)}}))
    return false;
  if (schemeIndex == kOpenInPlace) {
    const Object& whole = wood_Entirety->object();
    if (HalfAt(whole, 0) && HalfAt(whole, 1)) return true;
    LogError(who + "scheme 1 needs a Wood_Half on each of the first two children of '" + whole.Path() +
             "'; the axe is put back");
    return false;
  }
  bool piecesSet = woodHalfs.size() >= kSwapCount;
  for (size_t i = 0; piecesSet && i < kSwapCount; ++i) piecesSet = bool(woodHalfs[i]);
  return !interaction::Missing(*this, "InteractionWoodEntirety (scheme 2)",
                               {{"effect_Compound", bool(effect_Compound)},
                                {"woodHalfs (four objects)", piecesSet}});
}

// Scheme 1: the whole wood can no longer be touched while its halves open.
void Axe::OpenHalves() {
  Wood_Entirety* whole = wood_Entirety.get();
  Wood_Half* left = whole ? HalfAt(whole->object(), 0) : nullptr;
  Wood_Half* right = whole ? HalfAt(whole->object(), 1) : nullptr;
  if (!left || !right) {  // the level changed under the swing
    EndInteraction();
    return;
  }
  cue::Play(world(), DataManager::audio_CutWood);
  SetColliderEnabled(whole->object(), false);
  Tweens& tweens = world().tweens();
  tweens.RotateLocalEuler(left->object().transform(), Vec3(0.f, 0.f, kOpenDegrees), kOpenSeconds)
      .SetEase(Ease::Linear);
  // The completion belongs to the right half's object: reach the axe weakly.
  Ref<Axe> self(this);
  tweens.RotateLocalEuler(right->object().transform(), Vec3(0.f, 0.f, -kOpenDegrees), kOpenSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([self] {
        if (Axe* axe = self.get()) axe->HalvesOpen();
      });
}

// From here the halves are ordinary props, each with its own badge.
void Axe::HalvesOpen() {
  Wood_Entirety* whole = wood_Entirety.get();
  Wood_Half* left = whole ? HalfAt(whole->object(), 0) : nullptr;
  Wood_Half* right = whole ? HalfAt(whole->object(), 1) : nullptr;
  if (left && right) {
    SetColliderEnabled(left->object(), true);
    SetColliderEnabled(right->object(), true);
    ShowBadge(*whole, false);
    AttachBadge(*left);
    AttachBadge(*right);
    ShowBadge(*left, true);
    ShowBadge(*right, true);
  }
  cue::Stop(world(), DataManager::audio_CutWood);
  EndInteraction();
}

// Scheme 2. The cue "CutWood" is left to run out by itself.
void Axe::SwapPieces() {
  cue::Play(world(), DataManager::audio_CutWood);
  if (ParticleEffect* burst = effect_Compound.get()) burst->Play();
  cue::Play(world(), DataManager::audio_Compound);
  for (size_t i = 0; i < kSwapCount && i < woodHalfs.size(); ++i)
    if (Object* piece = woodHalfs[i].get()) piece->SetActive(i >= 2);
  if (Wood_Entirety* whole = wood_Entirety.get()) {
    SetColliderEnabled(whole->object(), false);
    ShowBadge(*whole, false);
  }
  EndInteraction();
}

}  // namespace tare
