#pragma once
// What a vessel holds and how much more it takes, readable before a move: a
// bar under the weight badge of every prop with a capacity (a prop holding a
// liquid, the sponge, the iron pan). Its track runs from 0 to the prop's
// maximum, its grey floor to the minimum (what the vessel weighs empty, the
// pan once boiled dry) and its fill to the weight, with a tick every round
// number of grams. One ruler serves the whole level: a gram is as long on
// every bar, so a 300-of-400 glass and a 250-of-300 glass look different,
// and the room left in each is the empty part of its track. Drawn only: the
// bars are UI under the badges, read by nothing of the game.

#include <vector>

#include "engine/ui/UI.h"
#include "game/play/Prop.h"

namespace tare {

class Map;

class CapacityGauge : public Component {
  TARE_COMPONENT(CapacityGauge)
  float longest = 150.f;     // badge units: the track of the level's largest capacity
  float shortest = 40.f;     // no track is shorter, so a small one stays readable
  float height = 20.f;       // badge units
  float tickSpacing = 18.f;  // badge units between two ticks at least
  float easeSeconds = 0.5f;  // the fill follows a change as the badge counts it
  Color track{1.f, 1.f, 1.f, 0.92f};
  Color outline{0.16f, 0.16f, 0.2f, 0.85f};
  Color floor{0.62f, 0.64f, 0.68f, 1.f};
  Color tick{0.16f, 0.16f, 0.2f, 0.45f};

  void Declare(Fields& f) override;
  void OnLateFrame() override;

  // A prop the bars are drawn for: it holds a liquid, or it is the sponge or the pan.
  static bool HasCapacity(const Prop& prop);
  // The grams between two ticks for a ruler of `unitsPerGram`, at least `spacing` apart.
  static int64_t TickGrams(float unitsPerGram, float spacing);

  // What a bar draws now, in badge units (for tests): null when `prop` has none.
  struct Drawn {
    float track = 0.f, floor = 0.f, fill = 0.f;
    int ticks = 0;
  };
  const Drawn* DrawnFor(const Prop& prop) const;
  // Badge units per gram on this level's ruler.
  float unitsPerGram() const { return _unitsPerGram; }

 private:
  struct Bar {
    Ref<Prop> prop;
    ObjRef root;
    Ref<RectTransform> floorRect, fillRect;
    int32_t min = 0, max = 0;
    float fillTarget = 0.f, fillFrom = 0.f, t = 1.f;
    Drawn drawn;
  };
  void NewLevel(Map* level);
  void Build(Bar& bar);
  void Update(Bar& bar);
  std::vector<Bar> _bars;
  Ref<Map> _level;
  float _unitsPerGram = 0.f;
};

}  // namespace tare
