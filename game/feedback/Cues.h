#pragma once
// The cues and the pulse as every part of the game asks for them: through the
// world's audio and vibration managers, so a world without them (a search)
// stays silent rather than stopping, and through the setting panel's switches,
// the one place that says whether sound and vibration are on.

#include <string>

namespace tare {
class World;
}

namespace tare::cue {

// Starts the cue from its beginning (refused while the sound switch is off).
void Play(World& world, const std::string& name);
void Stop(World& world, const std::string& name);
// Silences every cue (a level starting again).
void StopAll(World& world);
// One 50 ms pulse (refused while the vibration switch is off).
void Vibrate(World& world);

// The setting panel's switches; off when there is no panel to ask.
bool SoundOn(World& world);
bool VibrationOn(World& world);

}  // namespace tare::cue
