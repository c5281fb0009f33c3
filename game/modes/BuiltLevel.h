#pragma once
// A level template built from a level file's text the game made as it runs
// (a generated level), owned: it is discarded when its owner goes, so a mode
// that is left takes its level with it.

#include <string>

#include "engine/scene/Scene.h"

namespace tare {

class Map;

class BuiltLevel {
 public:
  BuiltLevel() = default;
  ~BuiltLevel();
  BuiltLevel(BuiltLevel&& other) noexcept;
  BuiltLevel& operator=(BuiltLevel&& other) noexcept;
  BuiltLevel(const BuiltLevel&) = delete;
  BuiltLevel& operator=(const BuiltLevel&) = delete;

  // Builds `text` (a level file) as a template of `world`'s scene; `name`
  // stands for its file in errors. False with error() saying why.
  bool Build(World& world, const std::string& name, const std::string& text);
  Map* map() const;
  const std::string& error() const { return error_; }

 private:
  void Discard();
  World* world_ = nullptr;
  ObjRef root_;
  std::string error_;
};

}  // namespace tare
