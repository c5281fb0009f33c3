#pragma once
// A level template's root: the target weight and the scale layout by prop id.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

class Map : public Component {
  TARE_COMPONENT(Map)
  int32_t passLevelCondition = 0;
  std::vector<Vec3> propsPos;
  std::vector<Vec3> propsRotate;
  // The shortest known solution: [[FROM, TO], [FROM, TO, waitSeconds] ...],
  // replayed by the tests through the real input path.
  nlohmann::json solution = nlohmann::json::array();
  // An introduction level teaches the drag itself: its answer may be every
  // prop on the scale, which the content checker refuses elsewhere.
  bool introduction = false;
  // A breather is an easy level between harder ones: past the introduction,
  // only a breather may be won by scale moves alone, and no two come in a row.
  bool breather = false;
  // What the level asks the player to see, in one line of the designer's
  // (docs/levels.md lists it beside the solver's figures). Read by nothing
  // in play.
  std::string idea;

  void Declare(Fields& f) override;
  // Publishes the target to the main panel.
  void Init();
};

}  // namespace tare
