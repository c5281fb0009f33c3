#pragma once
// Base of every screen panel. The show hook runs each time the panel's object
// becomes active, however that happens; every show hook gives the same result
// when it runs twice in a row.

#include "engine/ui/UI.h"

namespace tare {

class BasePanel : public Component {
  TARE_COMPONENT(BasePanel)
  virtual void OnShow();  // activates the panel's object
  virtual void OnHide();  // deactivates it
  void OnEnable() override { OnShow(); }
};

class BigSceneryPanel : public BasePanel {
  TARE_COMPONENT(BigSceneryPanel)
};

}  // namespace tare
