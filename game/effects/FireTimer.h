#pragma once
// A fire's time, on the fire: while the wood or the stick burns, a bar under
// its weight badge drains over the seconds it has left, with the whole
// seconds written on it. The stick catches fire from the wood only while the
// wood burns (5 s), and a burning stick refuses the wood until it goes out
// (2 s): both windows are seen, never guessed. Drawn only: the bars are UI
// under the badges, read by nothing of the game.

#include <vector>

#include "engine/ui/UI.h"
#include "game/play/Prop.h"

namespace tare {

class Map;

class FireTimer : public Component {
  TARE_COMPONENT(FireTimer)
  float width = 120.f;  // badge units
  float height = 24.f;
  Color outline{0.16f, 0.16f, 0.2f, 0.85f};
  Color track{1.f, 1.f, 1.f, 0.92f};
  Color flame{1.f, 0.5f, 0.08f, 1.f};
  Color ink{0.16f, 0.16f, 0.2f, 1.f};

  void Declare(Fields& f) override;
  void OnLateFrame() override;

  // The seconds the fire of `prop` has left as drawn, or a negative number
  // when it shows no timer (for tests).
  float SecondsShown(const Prop& prop) const;

 private:
  struct Fire {
    Ref<Prop> prop;
    double seconds = 0.0;  // how long it burns once lit
    double litAt = 0.0;
    bool burning = false;
    ObjRef root;
    Ref<RectTransform> fill;
    Ref<Text> text;
    float left = -1.f;
  };
  void NewLevel(Map* level);
  void Build(Fire& fire);
  void Update(Fire& fire);
  std::vector<Fire> _fires;
  Ref<Map> _level;
};

}  // namespace tare
