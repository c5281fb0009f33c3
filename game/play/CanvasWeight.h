#pragma once
// A prop's floating weight badge: "250G", counted to the new weight on every
// change, with a rising "+30" / " -30" label; always tilted the same way
// towards the camera.

#include "engine/ui/UI.h"

namespace tare {

class Prop;

class CanvasWeight : public Component {
  TARE_COMPONENT(CanvasWeight)
  Ref<Text> text_Weight;
  Ref<Text> text_AddWeight;
  Ref<Text> text_ReduceWeight;

  void Declare(Fields& f) override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void ShowAddWeightUI(int32_t value);
  void ShowReduceWeightUI(int32_t value);
  void WeightUIAnima();
  int32_t shownWeight() const { return _weight; }
  // Shows the counted weight again (in the language now spoken).
  void ShowWeight() { SetWeightUI(); }

 private:
  void SetWeightUI();
  void ShowChange(Text& label, const std::string& text);
  Prop* ParentProp() const;
  int32_t _weight = 0;
  int32_t _weightAfter = 0;
  bool _isChange = false;
};

}  // namespace tare
