#pragma once
// The in-play panel: the target badge, back, replay, the hint and the
// tap-to-start overlay.

#include "game/ui/BasePanel.h"

namespace tare {

class HintView;

class MainPanel : public BasePanel {
  TARE_COMPONENT(MainPanel)
  Ref<Button> btn_Back;
  Ref<Button> btn_Replay;
  Ref<Button> btn_ClickStart;
  Ref<Text> text_TargetScore;
  Ref<Button> btn_Hint;
  Ref<HintView> hintView;

  void Declare(Fields& f) override;
  void OnShow() override;
  void TargetSorceAnima();
  void Init();
  void Back();
  void BackDelay();
  void Replay();
  void ReplayDelay();
  void ClickStart();
  // The tap-to-start overlay is up and takes touches.
  bool OverlayShown() const;
  // The hint button: like a tap on the overlay when it is up, then the hint.
  void Hint();
  void TargetScore(int32_t value);
  // A back or replay was tapped and waits its 0.2 s.
  bool pending() const { return _pending; }

 private:
  bool _pending = false;  // a back or replay is waiting its 0.2 s
};

}  // namespace tare
