#pragma once
// What a screen reader says without being asked (the page's live region):
// the level and its target when it is set up, the scale's reading once it
// settles, the weights an interaction changed, and the outcome when its
// view shows. Each line is kept, numbered, for the page and the driver's
// `access` answer; only the last few are kept.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace tare {

class Map;

struct Announcement {
  int64_t number = 0;  // counts from 1 since the start
  std::string text;
};

class Announcer : public Component {
  TARE_COMPONENT(Announcer)
  float settleSeconds = 0.25f;  // the reading holds this long before it is said

  void OnLateFrame() override;
  const std::vector<Announcement>& said() const { return _said; }
  void Say(const std::string& text);

  static constexpr size_t kKept = 16;

 private:
  void WatchLevel();
  void WatchReading();
  void WatchWeights();
  void WatchOutcome();
  std::vector<Announcement> _said;
  int64_t _count = 0;
  Ref<Map> _level;
  std::string _reading;  // the reading said last
  std::string _seen;     // the reading on the display last frame
  float _steady = 0.f;
  struct Known {
    ObjRef prop;
    int32_t weight = 0;
    bool active = false;
  };
  std::vector<Known> _weights;  // as they stood while the player could move
  bool _inInteraction = false;
  bool _winShown = false, _failShown = false;
};

}  // namespace tare
