/*
 * Runs the menu tiles that lead to the daily, chapter and endless play. Each enabling orders
 * endless levels ahead and lays the row out again. The daily and chapter tiles only change the
 * panel, while the endless one enters a mode, at once if its level is ready or from a later frame
 * while `_waiting` is set.
 */
#include "game/modes/ModeMenu.h"

#include <memory>

#include "engine/storage/Storage.h"
#include "game/modes/BuiltLevel.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/EndlessPlay.h"
#include "game/modes/EndlessRun.h"
#include "game/modes/LevelMaker.h"
#include "game/modes/PlayModes.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void ModeMenu::Declare(Fields& f) {
  Component::Declare(f);
  f("btn_Chapters", btn_Chapters);
  f("btn_Daily", btn_Daily);
  f("btn_Endless", btn_Endless);
  f("text_Endless", text_Endless);
  f("chapterPanel", chapterPanel);
  f("dailyPanel", dailyPanel);
  f("pitch", pitch);
}

bool ModeMenu::EndlessOpen(World& world) {
  return world.progress().GetInt(ChapterBook::kLoopedKey) != 0 && LevelMaker::Of(world).hasJob();
}

void ModeMenu::OnEnable() {
  // Enabling happens again whenever the panel returns; a second binding would run each handler
  // twice per tap.
  if (!_bound) {
    _bound = true;
    panel::Listen(btn_Chapters, this, &ModeMenu::Chapters);
    panel::Listen(btn_Daily, this, &ModeMenu::Daily);
    panel::Listen(btn_Endless, this, &ModeMenu::Endless);
  }
  // A wait left over from an earlier showing is dropped, so no level starts without a new tap.
  _waiting = false;
  Localize(text_Endless.get(), "endless");
  if (EndlessOpen(world()))
    endless::OrderAhead(LevelMaker::Of(world()), std::max(0, world().progress().GetInt(endless::kNextKey)));
  LayOut();
}

void ModeMenu::OnFrame() {
  if (_waiting) StartEndless();
}

// The tiles shown, side by side and centred on the panel.
void ModeMenu::LayOut() {
  // Activity is settled before the row is gathered, because `activeSelf` decides which tiles take
  // a place.
  if (btn_Endless) btn_Endless->object().SetActive(EndlessOpen(world()));
  if (btn_Daily) btn_Daily->object().SetActive(LevelMaker::Of(world()).hasJob());
  std::vector<RectTransform*> shown;
  for (const Ref<Button>& b : {btn_Daily, btn_Chapters, btn_Endless})
    if (b && b->object().activeSelf())
      if (RectTransform* rt = b->object().Get<RectTransform>()) shown.push_back(rt);
  // With a pitch of 330, three tiles stand at -330, 0 and 330, and two at -165 and 165.
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i]->anchoredPosition.x = (float(i) - float(shown.size() - 1) * 0.5f) * pitch;
}

void ModeMenu::Chapters() {
  UIManager* ui = UIManager::Instance(world()).get();
  Object* target = chapterPanel.get();
  if (!ui || !target) return;
  panel::PlayClick(world());
  ui->ChangeUIPanel(*target);
}

void ModeMenu::Daily() {
  UIManager* ui = UIManager::Instance(world()).get();
  Object* target = dailyPanel.get();
  if (!ui || !target) return;
  panel::PlayClick(world());
  ui->ChangeUIPanel(*target);
}

void ModeMenu::Endless() {
  if (!EndlessOpen(world()) || PlayModes::Of(world()).mode()) return;
  panel::PlayClick(world());
  _waiting = true;
  Localize(text_Endless.get(), "endless_making");
  // Tried within the tap, so a level already made starts without waiting for the next frame.
  StartEndless();
}

void ModeMenu::StartEndless() {
  int32_t level = 0;
  BuiltLevel built;
  // Not ready yet: `_waiting` stays set and OnFrame asks again.
  if (!EndlessPlay::NextReady(world(), &level, &built)) return;
  // Cleared before entering, or OnFrame would enter a second time.
  _waiting = false;
  Localize(text_Endless.get(), "endless");
  PlayModes::Of(world()).Enter(world(), std::make_unique<EndlessPlay>(level, std::move(built)));
}

}  // namespace tare
