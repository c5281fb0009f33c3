#pragma once
// A level of the play list replayed from the chapter map. Its win keeps the
// stars (the best per template, as a win of the list does) and nothing else:
// the list's "Map" and "Level" stay where they were, so START still plays on
// from there. NEXT and the way back both lead to the chapter map.

#include "game/modes/PlayMode.h"

namespace tare {

class ChapterPlay : public PlayMode {
 public:
  explicit ChapterPlay(int32_t mapIndex) : mapIndex_(mapIndex) {}
  const char* kind() const override { return "chapter"; }
  Map* Template(World& world) override;
  int32_t listIndex() const override { return mapIndex_; }
  Object* Home(World& world) override;
  nlohmann::json State() const override;

 private:
  int32_t mapIndex_;
};

}  // namespace tare
