#pragma once
// The first screen: a pulsing logo for 3 s while the menu view is prepared.

#include "game/ui/BasePanel.h"

namespace tare {

class LoadingPanel : public BasePanel {
  TARE_COMPONENT(LoadingPanel)
  Ref<Image> logo;

  void Declare(Fields& f) override;
  void OnShow() override;
  void OnFrame() override;
  float waitTime() const { return _waitTime; }

 private:
  float _waitTime = 0.f;
};

}  // namespace tare
