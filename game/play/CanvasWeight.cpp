#include "game/play/CanvasWeight.h"

#include <string>

#include "engine/tween/Tween.h"
#include "game/play/Prop.h"
#include "game/ui/Language.h"

namespace tare {

namespace {

constexpr float kCountSeconds = 0.5f;
// The change label rises from its resting height and fades out a hair after
// it stops rising, so it is never seen standing still.
constexpr float kLabelRestY = 45.f;
constexpr float kLabelTopY = 100.f;
constexpr float kLabelRiseSeconds = 0.8f;
constexpr float kLabelFadeSeconds = 0.81f;
// The badge's fixed tilt towards the camera, degrees about x (1.0613871 rad).
constexpr float kTiltDegrees = 60.813f;

}  // namespace

void CanvasWeight::Declare(Fields& f) {
  Component::Declare(f);
  f("text_Weight", text_Weight);
  f("text_AddWeight", text_AddWeight);
  f("text_ReduceWeight", text_ReduceWeight);
}

void CanvasWeight::OnFirstFrame() {
  if (const Prop* p = ParentProp()) _weight = p->weight;
  SetWeightUI();
}

void CanvasWeight::OnFrame() {
  if (_isChange) SetWeightUI();
}

// Runs after every per-frame step, tween and routine of the frame, so a prop
// tilted by a pour never tilts its badge.
void CanvasWeight::OnLateFrame() {
  object().transform().SetRotation(QuatFromEuler(Vec3(kTiltDegrees, 0.f, 0.f)));
}

// The caller has already changed the weight. A count started while another
// runs does not stop it: both write until they end, and the last completion
// leaves the final value.
void CanvasWeight::WeightUIAnima() {
  const Prop* p = ParentProp();
  if (!p) {
    LogError("CanvasWeight '" + object().Path() + "': no Prop above it; the weight is not shown");
    return;
  }
  _weightAfter = p->weight;
  _isChange = true;
  world()
      .tweens()
      .Int(
          object(), [this] { return _weight; }, [this](int32_t v) { _weight = v; }, _weightAfter,
          kCountSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this] {
        _isChange = false;
        SetWeightUI();
      });
}

void CanvasWeight::ShowAddWeightUI(int32_t value) {
  WeightUIAnima();
  if (Text* label = text_AddWeight.get()) ShowChange(*label, "+" + std::to_string(value));
}

void CanvasWeight::ShowReduceWeightUI(int32_t value) {
  WeightUIAnima();
  if (Text* label = text_ReduceWeight.get()) ShowChange(*label, " -" + std::to_string(value));
}

void CanvasWeight::SetWeightUI() {
  if (Text* label = text_Weight.get())
    label->text = Language::Format(world(), "grams", {{"n", std::to_string(_weight)}});
}

// Shows the label, floats it up while it fades, then hides it and puts it
// back at its resting height and full opacity for the next change. A second
// change of the same label while the first runs is cut short when the first
// fade completes.
void CanvasWeight::ShowChange(Text& label, const std::string& text) {
  label.text = text;
  label.object().SetActive(true);
  Tweens& tweens = world().tweens();
  Ref<RectTransform> rect = label.object().Get<RectTransform>();
  if (rect) tweens.AnchorPosY(*rect, kLabelTopY, kLabelRiseSeconds).SetEase(Ease::Linear);
  Ref<Text> labelRef(&label);
  tweens.Alpha(label, 0.f, kLabelFadeSeconds).SetEase(Ease::Linear).OnComplete([labelRef, rect] {
    Text* l = labelRef.get();
    if (!l) return;
    l->object().SetActive(false);
    Tweens& t = l->world().tweens();
    t.Alpha(*l, 1.f, 0.f);
    if (RectTransform* r = rect.get()) t.AnchorPosY(*r, kLabelRestY, 0.f);
  });
}

// The nearest prop above the badge (its parent in authored content).
Prop* CanvasWeight::ParentProp() const {
  for (Object* o = object().parent(); o; o = o->parent())
    if (Prop* p = o->Get<Prop>()) return p;
  return nullptr;
}

}  // namespace tare
