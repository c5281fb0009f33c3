#pragma once
// The content checker: the game's rules for content that loads but breaks
// what the game needs (`tare --check`).

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tare {

struct CheckOptions {
  // Which levels the solver searches (the rules that need a search: the
  // weight floor, solvability, shortest recorded solutions, introductions).
  // Every level unless `searchOnly` is set; then only the listed files
  // ("levels/x.json"), none when the list is empty.
  bool searchOnly = false;
  std::vector<std::string> searched;
  // Which levels the framing rules play (every interaction the start offers
  // and the recorded solution, measured at every aspect class): every level
  // unless `framedOnly` is set; then only the listed files.
  bool framedOnly = false;
  std::vector<std::string> framed;
  // The cue recipes are made as the game makes them (the synthesis's own
  // checks: a recipe whose layers add up to silence), unless `soundsReadOnly`
  // is set; then they are only read, as loading reads them.
  bool soundsReadOnly = false;
};

// Appends "file:/json/path: problem; expectation" lines for content that loads
// but breaks what the game needs. Runs the game's start-up frame in `world`
// when the managers' references are all set.
void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems,
                      const CheckOptions& options);
void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems);

}  // namespace tare
