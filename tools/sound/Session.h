#pragma once
// A play session as a player hears it: the real game booted headless with
// the software mixer, played at a player's pace through its first levels by
// their recorded solutions (a pause to think before each move, one try that
// overshoots and fails, the wins, NEXT and the tap that releases play), every
// cue and the music mixed into one mono track at 44.1 kHz.

#include <string>
#include <vector>

namespace tare::sound {

struct SessionOptions {
  std::string content;  // the content folder
  int levels = 5;       // levels played from the first
  double think = 3.0;   // seconds before each move
  int failOn = 2;       // the level (from 1) whose first try overshoots; 0: none
};

struct SessionTrack {
  std::vector<float> samples;  // the mix
  double cueSeconds = 0.0;     // seconds in which at least one cue sounded
};

// False with the reason when the game does not boot or a level does not
// play as recorded.
bool PlaySession(const SessionOptions& options, SessionTrack* out, std::string* error);

}  // namespace tare::sound
