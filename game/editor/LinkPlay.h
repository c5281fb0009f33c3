#pragma once
// A link's level played as a mode of the game's own: the main list's "Map"
// and "Level" stay as they were, the publishing SDK hears nothing, and a win
// keeps the best result per level code in the progress store
// ("levels/best/<code>": the fewest moves). NEXT and the way back both lead
// to the start panel, or for the editor's play-test back to the editor.

#include "game/modes/PlayMode.h"

namespace tare::editor {

class LinkPlay : public PlayMode {
 public:
  // "link" for a received level, "test" for the editor's play-test.
  LinkPlay(const char* kind, std::string code) : kind_(kind), code_(std::move(code)) {}
  const char* kind() const override { return kind_; }
  Map* Template(World& world) override;
  void Won(World& world, int32_t moves, int32_t stars) override;
  Object* Home(World& world) override;
  nlohmann::json State() const override;

  static constexpr const char* kBestPrefix = "levels/best/";

 private:
  const char* kind_;
  std::string code_;
};

// Plays the world's link level (Links::level) from the menu.
void PlayLinkLevel(World& world);

}  // namespace tare::editor
