/*
 * Turns level text into a template through the world's ContentLoader and holds it as its one
 * owner. Build sets the world and root only once a Map is found; Discard, run by the destructor,
 * by move assignment and at the start of Build, hands the template back to the loader.
 */
#include "game/modes/BuiltLevel.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "game/core/Map.h"

namespace tare {

BuiltLevel::~BuiltLevel() { Discard(); }

// The source is left without world or root, so its destructor discards nothing.
BuiltLevel::BuiltLevel(BuiltLevel&& other) noexcept
    : world_(std::exchange(other.world_, nullptr)), root_(std::exchange(other.root_, ObjRef())),
      error_(std::move(other.error_)) {}

BuiltLevel& BuiltLevel::operator=(BuiltLevel&& other) noexcept {
  if (this != &other) {
    Discard();
    world_ = std::exchange(other.world_, nullptr);
    root_ = std::exchange(other.root_, ObjRef());
    error_ = std::move(other.error_);
  }
  return *this;
}

bool BuiltLevel::Build(World& world, const std::string& name, const std::string& text) {
  Discard();
  ContentLoader* loader = ContentLoader::Of(world);
  if (!loader) {
    error_ = name + ": no content loader built this world's scene";
    return false;
  }
  // The false turns exceptions off: bad text comes back as a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error_ = name + ": the level's text is not JSON";
    return false;
  }
  // The loader may already hold errors from earlier loads, so only a longer list means that the
  // last one belongs to this build.
  const size_t before = loader->errors().size();
  Object* root = loader->BuildTemplate(name, doc);
  if (!root || !root->Get<Map>()) {
    error_ = loader->errors().size() > before ? loader->errors().back().ToString() : name + ": no level (Map) in it";
    // root_ does not hold this template yet, so no later Discard would reach it.
    if (root) loader->DiscardTemplate(*root);
    return false;
  }
  world_ = &world;
  root_ = ObjRef(*root);
  error_.clear();
  return true;
}

Map* BuiltLevel::map() const {
  Object* root = root_.get();
  return root ? root->Get<Map>() : nullptr;
}

// A world going takes its templates with it before its extensions (the
// mode holding this level among them): then there is nothing to discard, and
// the loader is not asked for.
void BuiltLevel::Discard() {
  Object* root = root_.get();
  if (ContentLoader* loader = root && world_ ? ContentLoader::Of(*world_) : nullptr) loader->DiscardTemplate(*root);
  root_ = ObjRef();
  world_ = nullptr;
}

}  // namespace tare
