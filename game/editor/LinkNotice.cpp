/*
 * Each frame without a card up, waits for the start panel to be on top and a link to be pending,
 * then has Links judge the text. A refusal is logged and shown on the card; a playable level is
 * logged, shelved and started. While the card is up its timer runs and no other link is taken, so
 * one that arrives meanwhile waits for the card to go.
 */
#include "game/editor/LinkNotice.h"

#include "engine/input/Input.h"
#include "engine/platform/Services.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/editor/LevelShelf.h"
#include "game/editor/LinkPlay.h"
#include "game/editor/Links.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {
constexpr float kLinkCardIn = 0.3f;
constexpr float kLinkCardOut = 0.15f;
}  // namespace

void LinkNotice::Declare(Fields& f) {
  Component::Declare(f);
  f("card", card);
  f("text_Message", text_Message);
  f("seconds", seconds);
}

void LinkNotice::OnFrame() {
  if (!_up) {
    UIManager* ui = UIManager::Instance(world()).get();
    const bool menu = ui && ui->startPanel && ui->Top() == ui->startPanel.get();
    if (menu && editor::Links::Of(world()).pending()) Open();
    return;
  }
  _time += float(world().clock().deltaTime);
  // A press in the frame that brought the card up does not count, so it cannot close it unread.
  const bool pressed = world().input().pointerPressed() && world().frameCount() != _shownFrame;
  if (pressed || _time >= seconds) Hide();
}

void LinkNotice::Open() {
  editor::Links& links = editor::Links::Of(world());
  const std::string text = links.TakePending();
  const editor::LinkAnswer answer = links.Judge(world(), text);
  nlohmann::json params = {{"problem", editor::ProblemName(answer.problem)}};
  if (!answer.playable) {
    params["detail"] = answer.detail;
    world().services().log().Record("link refused", params);
    Show(answer.messageKey);
    return;
  }
  // Logs and shelves the code Links encoded again from the decoded draft, not the text as
  // received.
  params = {{"code", links.levelCode()}};
  world().services().log().Record("link opened", params);
  editor::LevelShelf::Keep(world().progress(), editor::LevelShelf::kReceivedKey, links.levelCode());
  editor::PlayLinkLevel(world());
}

void LinkNotice::Show(const std::string& key) {
  Object* c = card.get();
  // Without a card the refusal is only in the log, and _up stays false so later links are still
  // taken.
  if (!c) return;
  Localize(text_Message.get(), key);
  // A hide still shrinking the card must be stopped first, or its completion would switch off the
  // card just shown.
  world().tweens().Kill(*c);
  c->transform().SetLocalScale(Vec3(0.6f));
  c->SetActive(true);
  world().tweens().Scale(c->transform(), 1.f, kLinkCardIn).SetEase(Ease::OutBack);
  _up = true;
  _time = 0.f;
  _shownFrame = world().frameCount();
}

void LinkNotice::Hide() {
  // Cleared before the card has shrunk away, so a waiting link can already open on the next frame.
  _up = false;
  Object* c = card.get();
  if (!c) return;
  world().tweens().Kill(*c);
  const ObjRef ref(*c);
  world().tweens().Scale(c->transform(), 0.6f, kLinkCardOut).SetEase(Ease::InQuad).OnComplete([ref] {
    if (Object* o = ref.get()) o->SetActive(false);
  });
}

}  // namespace tare
