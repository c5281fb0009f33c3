// The shared pour: tilt the pourer into its pour pose, show the stream while
// liquid runs, move as much weight as both props' bounds allow, put back.

#include "engine/tween/Tween.h"
#include "game/effects/WaterFlow.h"
#include "game/play/PourLocal.h"
#include "game/play/Prop.h"

namespace tare {

namespace {
constexpr float kTiltSeconds = 0.2f;
constexpr double kPourSeconds = 1.0;   // from the contact, the tilt included
constexpr double kEmptySeconds = 0.5;  // a pour that can move nothing
}  // namespace

// Timeline from the contact (t = 0): tilt 0.2 s linear; at the rotation's
// completion, when anything can move, stream, cue, pulse and the tilted
// level; at 1 s (0.5 s when nothing moves) the weights and both levels, then
// the rest pose. Weights change only at the end.
Routine Prop::PowerWater(ObjRef target, Ref<WaterFlow> waterFlow, Ref<Prop> prop, int32_t reduveValue) {
  if (pour::ReportMissing(object(), "pour",
                          {{"pose target", static_cast<bool>(target)},
                           {"stream", static_cast<bool>(waterFlow)},
                           {"receiver", static_cast<bool>(prop)}})) {
    EndInteraction();
    co_return;
  }

  const char* audioName =
      object().name == DataManager::name_RedWine ? DataManager::audio_RedWine : DataManager::audio_PourWater;
  const int32_t value = WeightChangeValue(*prop, reduveValue);
  pour::TiltLiquid(*this);

  Transform& self = object().transform();
  const Transform& pose = target->transform();
  Tweens& tweens = world().tweens();
  tweens.Move(self, pose.position(), kTiltSeconds).SetEase(Ease::Linear);
  tweens.Rotate(self, pose.rotation(), kTiltSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this, value, waterFlow, audioName] {
        if (value <= 0) return;  // tilts silently: nothing can flow
        pour::SetShown(waterFlow.get(), true);
        cue::Play(world(), audioName);
        cue::Vibrate(world());
        pour::SetLiquidLevel(*this, pour::kTiltedLevel);
      });

  co_await Wait(value > 0 ? kPourSeconds : kEmptySeconds);

  // value fits both bounds, so both changes take effect. Without a transfer
  // the levels are not redrawn: a pourer that held liquid keeps the tilted level.
  Prop* receiver = prop.get();
  if (value > 0 && receiver) {
    receiver->WeightAdd(value);
    WeightReduce(value);
    SetLiquidHeight();
    receiver->SetLiquidHeight();
  }
  pour::SetShown(waterFlow.get(), false);
  cue::Stop(world(), audioName);
  pour::ShowLiquid(*this, true);
  EndInteraction();
}

}  // namespace tare
