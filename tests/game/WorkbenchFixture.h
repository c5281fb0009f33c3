#pragma once
// The kitchen scene with the cues of the tool and fruit interactions
// (grinding, filing, fitting, cutting) and a few helpers for partner objects.

#include <string>
#include <vector>

#include "tests/game/KitchenFixture.h"

namespace tare::test {

class WorkbenchScene : public KitchenScene {
 public:
  WorkbenchScene() {
    for (const char* cue : {DataManager::audio_GrindKnife, DataManager::audio_MakeBaseballBat, DataManager::audio_Fix,
                            DataManager::audio_Cut}) {
      AudioType t;
      t.clip = cue;
      t.name = cue;
      audio->audioTypes.push_back(t);
    }
  }

  // A tagged object with just a name: enough for a contact that finds no entry.
  Object& Partner(const char* name) {
    Object& o = world.CreateObject(name);
    o.tag = DataManager::tag_Prop;
    return o;
  }

  // Authored-hidden result objects (plain props), `n` of them, named after `stem`.
  std::vector<ObjRef> Pieces(const std::string& stem, int n, Vec3 at) {
    std::vector<ObjRef> out;
    for (int i = 0; i < n; ++i) {
      Prop& p = AddProp(stem + std::to_string(i), at + Vec3(0.4f * static_cast<float>(i), 0.f, 0.f), 10);
      p.object().SetActive(false);
      out.emplace_back(p.object());
    }
    return out;
  }

  static bool AllShown(const std::vector<ObjRef>& objects, bool shown) {
    for (const ObjRef& o : objects)
      if (!o || o->activeSelf() != shown) return false;
    return true;
  }
};

}  // namespace tare::test
