/*
 * PlayLinkLevel enters a mode that carries the level's code but asks Links for the template each
 * time, so it plays whatever level Links holds then. Without a link level nothing is entered.
 */
#include "game/editor/LinkPlay.h"

#include <memory>

#include "engine/storage/Storage.h"
#include "game/core/Map.h"
#include "game/editor/EditorPanel.h"
#include "game/editor/Links.h"
#include "game/modes/PlayModes.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace tare::editor {

Map* LinkPlay::Template(World& world) {
  Object* level = Links::Of(world).level();
  return level ? level->Get<Map>() : nullptr;
}

void LinkPlay::Won(World& world, int32_t moves, int32_t /*stars*/) {
  if (code_.empty()) return;
  // A key holds at most Progress::kMaxKeyBytes: long codes keep their best under their end.
  std::string key = kBestPrefix + code_;
  // The prefix and the last 100 characters make a 112-byte key; codes with the same ending share
  // one best.
  if (key.size() > Progress::kMaxKeyBytes) key = kBestPrefix + code_.substr(code_.size() - 100);
  // 0 counts as no result yet. After a best of 7, a win in 9 changes nothing and one in 5 replaces
  // it.
  const int32_t best = world.progress().GetInt(key);
  if (best == 0 || moves < best) world.progress().SetInt(key, moves);
}

Object* LinkPlay::Home(World& world) {
  // Compared as a string, since == on two char pointers would compare addresses. Without an editor
  // the start panel is used.
  if (std::string(kind_) == "test")
    if (EditorPanel* editor = EditorPanel::Of(world)) return &editor->object();
  UIManager* ui = UIManager::Instance(world).get();
  return ui && ui->startPanel ? &ui->startPanel->object() : nullptr;
}

nlohmann::json LinkPlay::State() const {
  return {{"kind", kind_}, {"code", code_}};
}

void PlayLinkLevel(World& world) {
  if (!Links::Of(world).level()) return;
  PlayModes::Of(world).Enter(world, std::make_unique<LinkPlay>("link", Links::Of(world).levelCode()));
}

}  // namespace tare::editor
