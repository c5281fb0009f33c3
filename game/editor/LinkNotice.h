#pragma once
// Opens the link that waits (Links) once the start panel is up, and tells
// the player why a link's level is not played: a card over the menu with
// the message of the string tables, which takes no touch (the start panel
// answers as it would without it) and goes at the first press or after
// `seconds`. Every link opened or refused goes to the game's own log.

#include "engine/ui/UI.h"

namespace tare {

class LinkNotice : public Component {
  TARE_COMPONENT(LinkNotice)
  ObjRef card;
  Ref<Text> text_Message;
  float seconds = 8.f;

  void Declare(Fields& f) override;
  void OnFrame() override;
  bool showing() const { return _up; }

 private:
  void Open();
  void Show(const std::string& key);
  void Hide();
  bool _up = false;
  float _time = 0.f;
  uint64_t _shownFrame = 0;
};

}  // namespace tare
