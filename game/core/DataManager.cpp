/*
 * Lists the audio cue names in a static array, so callers can walk them by pointer and count.
 */
#include "game/core/DataManager.h"

#include <iterator>

namespace tare {

const char* const* DataManager::AudioNames(int* count) {
  static const char* const kNames[] = {
      audio_ElectronicScaleBroken, audio_Flamethrower, audio_PourWater,  audio_Wind,
      audio_Blast,                 audio_Number,       audio_Win,        audio_Fail,
      audio_Salt,                  audio_Acid,         audio_Sponge,     audio_RubWater,
      audio_RedWine,               audio_SteamWater,   audio_Cut,        audio_CutWood,
      audio_GrindKnife,            audio_DrillWood,    audio_Ignite1,    audio_Ignite2,
      audio_Button,                audio_MakeBaseballBat, audio_Fix,     audio_AlcoholBurner,
      audio_BoilWater,             audio_Compound,     audio_IceToWater,
  };
  // A null count is allowed. The array has no end marker, so a caller that walks it needs this
  // number, 27 for the list above.
  if (count) *count = static_cast<int>(std::size(kNames));
  return kNames;
}

}  // namespace tare
