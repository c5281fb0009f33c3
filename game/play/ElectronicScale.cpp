#include "game/play/ElectronicScale.h"

#include <algorithm>
#include <string>

#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/feedback/Cues.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Rules.h"
#include "game/ui/OverPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

constexpr float kElectronicScaleCountSeconds = 0.5f;
// Broken display: four linear 0.25 s alpha fades in yo-yo (down, up, down, up).
constexpr float kFlashSeconds = 0.25f;
constexpr int kFlashLoops = 4;

Map* CurrentMap(World& world) {
  MapManager* maps = MapManager::Instance(world).get();
  return maps ? maps->currentMap.get() : nullptr;
}

}  // namespace

void ElectronicScale::Declare(Fields& f) {
  Component::Declare(f);
  f("weightText", weightText);
}

// Count-ups still running from the previous level are left to run (and
// _isChange with them), but the generation bump stops them writing: the new
// level's display never shows the old total and never turns green by it.
void ElectronicScale::Init() {
  props.clear();
  ++_generation;
  _numNow = 0;
  if (Text* text = weightText.get()) {
    text->text = "0";
    text->color = kBlack;
  }
}

// Whether the prop is held, or already listed, is not tested: a prop moved
// into the trigger by an interaction is accepted like a dropped one.
void ElectronicScale::OnContact(Object& other) {
  if (other.tag != DataManager::tag_Prop) return;
  Prop* p = other.Get<Prop>();
  if (!p) {
    LogError("ElectronicScale: '" + other.Path() + "' is tagged " + DataManager::tag_Prop +
             " but has no Prop component; ignored");
    return;
  }
  GameManager* gm = GameManager::Instance(world()).get();
  PlayerOperation* player = gm ? gm->player.get() : nullptr;
  // A drop counts as a move before the recount can end the level.
  if (player && player->prop.get() == p) player->CountMove();
  props.push_back(p);
  PropsPos();
  if (player) player->prop = nullptr;
}

void ElectronicScale::OnFrame() {
  if (_isChange) NumChange();
}

// One prop stands at the fixed point; several go to the level's authored
// slots by prop id, whatever the order of arrival. A prop whose id has no
// slot is logged and stood at the fixed point instead, so it still counts as
// on the scale and can be picked off it again.
void ElectronicScale::PropsPos() {
  // A prop destroyed while on the scale (an object swap) leaves the list.
  props.erase(std::remove_if(props.begin(), props.end(), [](const Ref<Prop>& p) { return !p; }), props.end());
  const Map* map = CurrentMap(world());
  for (const Ref<Prop>& ref : props) {
    Prop& p = *ref;
    const rules::PlatePose pose = rules::PoseOnPlate(p, map, props.size());
    if (props.size() > 1 && !pose.slotted)
      LogError("ElectronicScale: prop '" + p.object().Path() + "' has id " + std::to_string(p.id) +
               " outside the level's layout arrays; placed at the single-prop point");
    p.PutIn(pose.position, pose.euler);
  }
  PropsWeightShow();
}

// Reaching the target ends the level: the win routine is the scale's own;
// the fail routine runs on the outcome manager because it hides the scale.
// The sum and the judgement are the rulebook's (a prop listed twice counts
// twice; a total past the 32-bit range stops at its end).
void ElectronicScale::PropsWeightShow() {
  const int32_t total = Total();
  NumChange(total);

  OverManager& over = *OverManager::Instance(world());
  if (!over.IsOver(total)) return;
  GameState::Of(world()).GameEnding();
  UIManager& ui = *UIManager::Instance(world());
  ui.Pop(true);
  ui.Push(ui.overPanel->object());
  const Map* map = CurrentMap(world());
  if (map && rules::Judge(total, map->passLevelCondition) == rules::Verdict::Win)
    StartRoutine(over.Win());
  else
    over.Fail();
}

// Counts _numNow to `value` (down as well as up). Overlapping count-ups all
// run to their ends; the first completion clears _isChange and stops the
// cue, the last one writes the final value.
void ElectronicScale::NumChange(int32_t value) {
  _isChange = true;
  cue::Play(world(), DataManager::audio_Number);
  const int32_t generation = _generation;
  world()
      .tweens()
      .Int(
          object(), [this] { return _numNow; },
          [this, generation](int32_t v) {
            if (generation == _generation) _numNow = v;
          },
          value, kElectronicScaleCountSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this, generation, value] {
        if (generation != _generation) return;  // a count-up of an earlier level
        _isChange = false;
        NumChange();
        cue::Stop(world(), DataManager::audio_Number);
        const Map* map = CurrentMap(world());
        if (map && rules::Judge(value, map->passLevelCondition) == rules::Verdict::Win)
          if (Text* text = weightText.get()) text->color = kGreen;
      });
}

int32_t ElectronicScale::Total() const {
  rules::ScaleSum sum;
  for (const Ref<Prop>& p : props)
    if (p) sum.Add(p->weight);
  return sum.total();
}

void ElectronicScale::NumChange() {
  if (Text* text = weightText.get()) text->text = std::to_string(_numNow);
}

void ElectronicScale::Broken() {
  Text* text = weightText.get();
  if (!text) return;
  text->color = kRed;
  Ref<Text> ref(text);
  world()
      .tweens()
      .Alpha(*text, 0.f, kFlashSeconds)
      .SetEase(Ease::Linear)
      .SetLoops(kFlashLoops, LoopType::Yoyo)
      .OnComplete([ref] {
        if (Text* t = ref.get()) t->color = kBlack;
      });
}

}  // namespace tare
