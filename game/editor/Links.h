#pragma once
// The links of a world: the catalogue they are built from, and a link that
// waits for the menu to be opened (the address the game was opened with, or
// a fragment the page was sent to later). Opening decodes and judges the
// level; a level fit to play is kept on the received shelf and played as a
// mode of the game's own; any other gets a message, and never reaches play.

#include <functional>
#include <string>

#include "engine/scene/Scene.h"
#include "game/editor/Catalogue.h"
#include "game/editor/LevelVerdict.h"

namespace tare::editor {

struct LinkAnswer {
  bool playable = false;
  Problem problem = Problem::None;
  CodeError code = CodeError::None;
  std::string messageKey;  // the string-table key of what the player is told ("" when playable)
  std::string detail;      // why, for the log
};

class Links : public WorldExtension {
 public:
  static Links& Of(World& world) { return world.Extension<Links>(); }

  // Read from the content on first use (its problems go to the log once).
  const Catalogue& catalogue(World& world);
  // Holds `text` until the menu can take it (TakePending).
  void Receive(std::string text) { pending_ = std::move(text); }
  bool pending() const { return !pending_.empty(); }
  std::string TakePending() { return std::move(pending_); }

  // Decodes and judges `text`; the answer says whether it may be played and,
  // if not, what the player is told. A playable level's template becomes the
  // world's link level (the one before it is freed).
  LinkAnswer Judge(World& world, std::string_view text);
  // The template of the link level last judged playable (null before).
  Object* level() const { return level_.get(); }
  const std::string& levelCode() const { return levelCode_; }

  // The address a shared level's link points at: the page's own in the
  // browser (SetPageAddress), else the catalogue's "address".
  void SetPageAddress(std::string address) { pageAddress_ = std::move(address); }
  std::string Address(World& world, const std::string& code);
  // Hands `text` to the platform's way to share (the page's share sheet or
  // clipboard, the desktop's clipboard: SetShareSink), and keeps it (lastShared).
  void Share(World& world, const std::string& text);
  void SetShareSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  const std::string& lastShared() const { return lastShared_; }

 private:
  std::string pageAddress_, lastShared_;
  std::function<void(const std::string&)> sink_;
  ObjRef level_;
  std::string levelCode_;
  bool loaded_ = false;
  Catalogue catalogue_;
  std::string pending_;
};

}  // namespace tare::editor
