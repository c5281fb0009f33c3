#pragma once
// The win view's stars: filled in each time the view is shown from the moves
// the level took against its shortest solution (game/core/Stars.h), with the
// best per level stored, and the move count beside them.

#include "engine/ui/UI.h"

namespace tare {

class StarRating : public Component {
  TARE_COMPONENT(StarRating)
  std::vector<Ref<Image>> image_Stars;  // left to right
  Ref<Text> text_Moves;
  Color starOn{1.f, 0.84f, 0.25f, 1.f};
  Color starOff{0.42f, 0.4f, 0.38f, 0.9f};

  void Declare(Fields& f) override;
  void OnEnable() override;
  int32_t stars() const { return _stars; }  // shown the last time

 private:
  int32_t _stars = 0;
};

}  // namespace tare
