#pragma once
// The kitchen scene with what the vessel, pour and sponge tests add: the
// pour, wine, boiling, squeeze, wind and rubbing cues, vessels with a liquid
// mesh, and hidden streams.

#include <gtest/gtest.h>

#include "game/effects/WaterFlow.h"
#include "game/play/Prop.h"
#include "tests/game/KitchenFixture.h"

namespace tare::test {

class LiquidScene : public KitchenScene {
 public:
  LiquidScene() {
    for (const char* cue : {DataManager::audio_PourWater, DataManager::audio_RedWine, DataManager::audio_BoilWater,
                            DataManager::audio_Sponge, DataManager::audio_Wind, DataManager::audio_RubWater}) {
      AudioType t;
      t.clip = cue;
      t.name = cue;
      audio->audioTypes.push_back(t);
    }
  }

  // A prop of class T with bounds and a liquid mesh child (its level is drawn
  // at the first frame).
  template <class T>
  T& AddVessel(const std::string& name, Vec3 pos, int32_t weight, int32_t minWeight, int32_t maxWeight) {
    T& p = AddProp<T>(name, pos, weight);
    p.minWeight = minWeight;
    p.maxWeight = maxWeight;
    Object& liquid = world.CreateObject("Liquid", &p.object());
    p.liquidMaterial = &liquid.Add<MeshRenderer>();
    return p;
  }

  // A stream, authored hidden.
  WaterFlow& AddStream(const char* name, float height = 1.f) {
    Object& o = world.CreateObject(name);
    o.SetActive(false);
    o.Add<MeshRenderer>();
    WaterFlow& flow = o.Add<WaterFlow>();
    flow.height = height;
    return flow;
  }

  static float Level(const Prop& p) { return p.liquidMaterial->material.GetFloat(material::kLiquidHigh); }
  static bool LiquidShown(const Prop& p) { return p.liquidMaterial->object().activeSelf(); }
  static bool Shown(const Component& c) { return c.object().activeSelf(); }
};

}  // namespace tare::test
