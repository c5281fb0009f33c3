/*
 * Shows a card once, when the play list has been finished. OnFrame waits for the stored loop flag,
 * and Show records that the card was shown and scales it in. A press or the time limit then calls
 * Hide, which scales it out and turns it off.
 */
#include "game/modes/ListDoneCard.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/MapManager.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/PlayModes.h"
#include "game/ui/LocalizedLabel.h"

namespace tare {

namespace {
constexpr float kListCardIn = 0.3f;
constexpr float kListCardOut = 0.15f;
}  // namespace

void ListDoneCard::Declare(Fields& f) {
  Component::Declare(f);
  f("card", card);
  f("text_Stars", text_Stars);
  f("seconds", seconds);
}

void ListDoneCard::OnFrame() {
  Progress& progress = world().progress();
  if (!_up) {
    // The card waits until no special mode is in play.
    if (progress.GetInt(ChapterBook::kLoopedKey) != 0 && progress.GetInt(kShownKey) == 0 &&
        !PlayModes::Of(world()).mode())
      Show();
    return;
  }
  _time += world().clock().deltaTime;
  // The press that was down on the frame the card came up must not close it.
  const bool pressed = world().input().pointerPressed() && world().frameCount() != _shownFrame;
  if (pressed || _time >= seconds) Hide();
}

void ListDoneCard::Show() {
  Object* c = card.get();
  const ChapterBook* book = ChapterBook::Instance(world()).get();
  const MapManager* maps = MapManager::Instance(world()).get();
  // Leaving before the flag is stored lets a later frame try again.
  if (!c || !book || !maps) return;
  world().progress().SetInt(kShownKey, 1);
  Localize(text_Stars.get(), "star_total",
           {{"n", std::to_string(book->StarTotal())}, {"of", std::to_string(3 * maps->maps.size())}});
  // An earlier tween must not fight the new one over the scale.
  world().tweens().Kill(*c);
  c->transform().SetLocalScale(Vec3(0.6f));
  c->SetActive(true);
  world().tweens().Scale(c->transform(), 1.f, kListCardIn).SetEase(Ease::OutBack);
  _up = true;
  _time = 0.f;
  _shownFrame = world().frameCount();
  PlayModes::Log(world(), "list done", {{"stars", book->StarTotal()}});
}

void ListDoneCard::Hide() {
  _up = false;
  Object* c = card.get();
  if (!c) return;
  world().tweens().Kill(*c);
  // The tween ends later, when the card may be gone, so a reference is captured and checked, not a
  // bare pointer.
  const ObjRef ref(*c);
  world().tweens().Scale(c->transform(), 0.6f, kListCardOut).SetEase(Ease::InQuad).OnComplete([ref] {
    if (Object* o = ref.get()) o->SetActive(false);
  });
}

}  // namespace tare
