#pragma once
// The daily puzzle's panel, reached from the start panel: the day, the
// streak, the day's best, and PLAY once the day's level is made and proven
// (it is ordered from the background maker as the panel opens, and the
// panel says so while it is made). Once the day is won, SHARE sends the
// result as a short text (the share sheet, or the clipboard) and says how it
// went.

#include <string>

#include "game/modes/DailyCalendar.h"
#include "game/ui/BasePanel.h"

namespace tare {

class DailyPanel : public BasePanel {
  TARE_COMPONENT(DailyPanel)
  Ref<Button> btn_Back;
  Ref<Button> btn_Play;
  Ref<Button> btn_Share;
  Ref<Text> text_Date;
  Ref<Text> text_Streak;
  Ref<Text> text_Best;
  Ref<Text> text_Note;
  Ref<Text> text_Share;  // the share button's label: SHARE, or how it went
  // "YYYY-MM-DD" taken as today (tests, `--today`); empty: the local date.
  std::string today;

  void Declare(Fields& f) override;
  void OnShow() override;
  void OnFrame() override;
  CalendarDay Today() const;
  bool ready() const { return !_text.empty() && _textFor == Today().Key(); }

  static DailyPanel* Of(World& world);

 private:
  void Init();
  void OrderToday();
  void Fill();
  void Play();
  void Share();
  void Back();
  bool _bound = false;
  std::string _text, _textFor;  // the day's made level and its day
  std::string _error;           // why the day's level was not made
  std::string _filledFor;       // the day the panel shows
  bool _sharing = false;
};

}  // namespace tare
