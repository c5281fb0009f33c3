#pragma once
// The kitchen scene with what the flamethrower, candle, stick, wood and axe
// tests add: their cues, and the audio log read as "play:Cue" / "stop:Cue"
// lines so a test can state the order of cues within one frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/KitchenFixture.h"

namespace tare::test {

class FireScene : public KitchenScene {
 public:
  FireScene() {
    for (const char* cue : {DataManager::audio_Flamethrower, DataManager::audio_CutWood, DataManager::audio_DrillWood,
                            DataManager::audio_Ignite1, DataManager::audio_Ignite2, DataManager::audio_Fix}) {
      AudioType t;
      t.clip = cue;
      t.name = cue;
      audio->audioTypes.push_back(t);
    }
  }

  // Every play and stop since the last ClearCues(), in order.
  std::vector<std::string> Cues() {
    std::vector<std::string> out;
    for (const AudioLogEntry& e : recording().log)
      if (e.action == "play" || e.action == "stop") out.push_back(e.action + ":" + e.clip);
    return out;
  }
  void ClearCues() { recording().log.clear(); }

  // A prop whose contact starts from `dragged` (off its rest pose).
  void Drag(Prop& held, Object& onto, Vec3 dragged) {
    held.object().transform().SetPosition(dragged);
    Contact(held, onto);
  }
};

}  // namespace tare::test
