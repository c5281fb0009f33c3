#pragma once
// The result panel: the fail view (0) and the win view (1), next level and
// replay; the fail view also offers the hint, which replays the level and
// shows the hint's move at once (our own addition: the flow stays the replay's).

#include "game/ui/BasePanel.h"

namespace tare {

class OverPanel : public BasePanel {
  TARE_COMPONENT(OverPanel)
  std::vector<ObjRef> overPanels;
  Ref<Button> btn_NextLevel;
  std::vector<Ref<Button>> btn_Replays;
  Ref<Button> btn_FailHint;

  void Declare(Fields& f) override;
  void OnShow() override;
  void Init();
  void PanelShow(bool isWin);
  void NextLevel();
  void NextLevelDelay();
  void Replay();
  void ReplayDelay();
  // The fail view's hint: the replay, then the main panel's hint button.
  void FailHint();
  // A next level or replay was tapped and waits its 0.2 s.
  bool pending() const { return _pending; }

 private:
  bool _pending = false;  // a next level or replay is waiting its 0.2 s
  bool _hintAfterReplay = false;
};

}  // namespace tare
