#pragma once
// The scale: the props on it, their layout on the plate, the counted display
// and the test for the end of the level.

#include "engine/ui/UI.h"
#include "game/play/Prop.h"

namespace tare {

class ElectronicScale : public Component {
  TARE_COMPONENT(ElectronicScale)
  std::vector<Ref<Prop>> props;  // in order of arrival; not authored
  Ref<Text> weightText;

  static inline const Color kBlack{0, 0, 0, 1};
  static inline const Color kGreen{0, 1, 0, 1};
  static inline const Color kRed{1, 0, 0, 1};

  void Declare(Fields& f) override;
  void Init();
  void OnContact(Object& other) override;
  void OnFrame() override;
  void PropsPos();
  void PropsWeightShow();
  void Broken();
  // What a recount makes of the props listed now (rules::ScaleSum).
  int32_t Total() const;
  int32_t numNow() const { return _numNow; }
  bool isChange() const { return _isChange; }

 private:
  void NumChange(int32_t value);
  void NumChange();
  bool _isChange = false;
  int32_t _numNow = 0;
  int32_t _generation = 0;  // bumped by Init: count-ups of an earlier level stop writing
};

}  // namespace tare
