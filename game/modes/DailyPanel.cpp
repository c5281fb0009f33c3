/*
 * Shows the day's puzzle and starts it. OnShow orders the level from the LevelMaker, OnFrame polls
 * until it arrives or fails, and Fill redraws the labels and buttons from the stored record and
 * the level's state. Play builds the made text into a level and hands it to a DailyPlay, and Share
 * starts a share whose outcome OnFrame also polls. The date is read again on each use, so what is
 * held for one day is not ready for the next.
 */
#include "game/modes/DailyPanel.h"

#include <memory>

#include "engine/platform/Services.h"
#include "game/modes/BuiltLevel.h"
#include "game/modes/DailyPlay.h"
#include "game/modes/DailyRecord.h"
#include "game/modes/LevelMaker.h"
#include "game/modes/PlayModes.h"
#include "game/ui/Language.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void DailyPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_Back", btn_Back);
  f("btn_Play", btn_Play);
  f("btn_Share", btn_Share);
  f("text_Date", text_Date);
  f("text_Streak", text_Streak);
  f("text_Best", text_Best);
  f("text_Note", text_Note);
  f("text_Share", text_Share);
  f("today", today);
}

DailyPanel* DailyPanel::Of(World& world) {
  const std::vector<DailyPanel*> panels = world.FindAll<DailyPanel>();
  return panels.empty() ? nullptr : panels.front();
}

CalendarDay DailyPanel::Today() const {
  // A `today` that is empty or not a real date falls back to the local date.
  if (const std::optional<CalendarDay> day = CalendarDay::Parse(today)) return *day;
  return CalendarDay::Today();
}

void DailyPanel::OnShow() {
  BasePanel::OnShow();
  Init();
  OrderToday();
}

// The day's level ordered (unless it is in hand) and the panel filled for
// the day: as the panel opens, and when midnight passes while it is open.
void DailyPanel::OrderToday() {
  const CalendarDay day = Today();
  // Noted before anything else, so OnFrame calls this once per change of date and not on every
  // frame.
  _filledFor = day.Key();
  // _textFor is set only when a level arrives, so a day the maker failed on is ordered again when
  // the panel reopens. Ordering a seed still being made adds nothing.
  if (_textFor != day.Key()) {
    _text.clear();
    _error.clear();
    LevelMaker::Of(world()).Order({daily::Seed(day), daily::DifficultyTenths(day)});
  }
  Fill();
}

void DailyPanel::Init() {
  // OnShow runs at each opening; without this guard every opening would add another listener and
  // one click would act several times.
  if (_bound) return;
  _bound = true;
  panel::Listen(btn_Back, this, &DailyPanel::Back);
  panel::Listen(btn_Play, this, &DailyPanel::Play);
  panel::Listen(btn_Share, this, &DailyPanel::Share);
}

// Waits for the day's level, and for the share sheet's answer.
void DailyPanel::OnFrame() {
  const CalendarDay day = Today();
  if (day.Key() != _filledFor) OrderToday();
  // Polling stops once the level is in hand or has failed. Take hands a level over once, so its
  // text is kept here.
  if (!ready() && _error.empty())
    if (std::optional<MadeLevel> made = LevelMaker::Of(world()).Take(daily::Seed(day))) {
      if (made->ok) {
        _text = made->text;
        _textFor = day.Key();
      } else {
        _error = made->error;
        PlayModes::Log(world(), "daily not made", {{"date", day.Key()}, {"error", made->error}});
      }
      Fill();
    }
  // The share is answered on some later frame; until then the label is left alone, and the outcome
  // then picks its string.
  if (_sharing) {
    const ShareOutcome outcome = world().services().share().outcome();
    if (outcome != ShareOutcome::kPending) {
      _sharing = false;
      const char* key = outcome == ShareOutcome::kShared   ? "shared"
                        : outcome == ShareOutcome::kCopied ? "copied"
                        : outcome == ShareOutcome::kFailed ? "share_failed"
                                                           : "share";
      Localize(text_Share.get(), key);
    }
  }
}

void DailyPanel::Fill() {
  const CalendarDay day = Today();
  const DailyRecord record(world().progress());
  // Weekday counts from 0 but the strings from 1: Monday is "weekday_1", Sunday "weekday_7".
  Localize(text_Date.get(), "daily_date",
           {{"weekday", Language::Format(world(), "weekday_" + std::to_string(day.Weekday() + 1))}, {"date", day.Key()}});
  const int32_t streak = record.Streak(day);
  if (streak > 0)
    Localize(text_Streak.get(), "daily_streak", {{"n", std::to_string(streak)}}, streak);
  else
    Localize(text_Streak.get(), "daily_no_streak");
  const std::optional<DailyResult> best = record.Best(day);
  if (Text* t = text_Best.get()) {
    t->object().SetActive(best.has_value());
    if (best) {
      std::string marks;
      // Two stars give "★★☆".
      for (int32_t i = 0; i < 3; ++i) marks += i < best->stars ? "★" : "☆";
      Localize(t, "daily_best", {{"stars", marks}, {"n", std::to_string(best->moves)}}, best->moves);
    }
  }
  const bool made = ready();
  // The first case that holds wins: a day already won points to tomorrow, then a level in hand,
  // then a failure or no maker, and otherwise the level is still being made.
  Localize(text_Note.get(), best ? "daily_tomorrow" : made ? "daily_note" : !_error.empty() || !LevelMaker::Of(world()).hasJob() ? "daily_unavailable"
                                                                                            : "daily_making");
  if (btn_Play) {
    btn_Play->interactable = made;
    if (Image* i = btn_Play->object().Get<Image>()) i->color.a = made ? 1.f : 0.45f;
  }
  if (btn_Share) btn_Share->object().SetActive(best.has_value());
  // A refill while a share is pending must not reset its label.
  if (!_sharing) Localize(text_Share.get(), "share");
}

void DailyPanel::Play() {
  // The click is ignored while another mode is in play.
  if (!ready() || PlayModes::Of(world()).mode()) return;
  const CalendarDay day = Today();
  BuiltLevel level;
  if (!level.Build(world(), "daily/" + day.Key() + ".json", _text)) {
    // The dropped text makes ready() false, which disables PLAY, and the error keeps OnFrame from
    // polling for a level already taken.
    _error = level.error();
    _text.clear();
    Fill();
    return;
  }
  panel::PlayClick(world());
  // The built level moves into the mode, which also keeps the date it was started on.
  PlayModes::Of(world()).Enter(world(), std::make_unique<DailyPlay>(day, std::move(level)));
}

void DailyPanel::Share() {
  const CalendarDay day = Today();
  const std::optional<DailyResult> best = DailyRecord(world().progress()).Best(day);
  // The text is made from the stored best, so a day not yet won has nothing to share.
  if (!best) return;
  panel::PlayClick(world());
  world().services().share().Share(ShareText(world(), day, *best));
  PlayModes::Log(world(), "daily shared", {{"date", day.Key()}});
  _sharing = true;
}

void DailyPanel::Back() {
  panel::PlayClick(world());
  panel::ChangeTo(world(), &UIManager::startPanel);
}

}  // namespace tare
