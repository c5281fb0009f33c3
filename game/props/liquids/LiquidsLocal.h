#pragma once
// What the glasses share beyond the pour routine: boiling on the burner
// (identical for the glass and the medium glass).

#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/play/Prop.h"

namespace tare::liquids {

// The burner fields of a glass.
struct BurnerLink {
  int32_t weightReduce = 0;
  ObjRef target;  // position only
  Ref<ParticleEffect> fire;
  Ref<ParticleEffect> steam;
};

// The boiling routine, run by `glass` itself: the whole amount leaves at once
// (unclamped, only above the minimum), the glass stands on the burner for 1 s
// with its flame hidden and, when it held liquid, steam and "BoilWater";
// then the level is redrawn and the glass goes back.
Routine BoilOnBurner(Prop& glass, BurnerLink link);

// The protocol's ending, for routines that are not members of the prop.
inline void EndOf(Prop& p) {
  p.PutDown();
  p.isCanMove = true;
}

}  // namespace tare::liquids
