#pragma once
// The end of the hand-made list as a moment: the first time the main list
// loops (its last level won, play going on from its loop start as ever), a
// card over play, like the hint card, says the hand-made levels are done,
// shows the star total and points to what comes next. It takes no touch,
// so play and every answer about the game go on as they would without it;
// it goes at the first press or after `seconds`. Shown once, ever (kept in
// the progress store).

#include "engine/ui/UI.h"

namespace tare {

class ListDoneCard : public Component {
  TARE_COMPONENT(ListDoneCard)
  ObjRef card;
  Ref<Text> text_Stars;
  float seconds = 9.f;

  static constexpr const char* kShownKey = "list/doneShown";

  void Declare(Fields& f) override;
  void OnFrame() override;
  bool showing() const { return _up; }

 private:
  void Show();
  void Hide();
  bool _up = false;
  float _time = 0.f;
  uint64_t _shownFrame = 0;
};

}  // namespace tare
