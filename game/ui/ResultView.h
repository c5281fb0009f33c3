#pragma once
// What a result view says in numbers, filled in each time the view is shown:
// the total that ended the level against its target ("330 / 330"), with the
// overload when it burst the scale ("350 / 330  +20 over").

#include "engine/ui/UI.h"

namespace tare {

class ResultView : public Component {
  TARE_COMPONENT(ResultView)
  Ref<Text> text_Total;

  void Declare(Fields& f) override;
  void OnEnable() override;
};

}  // namespace tare
