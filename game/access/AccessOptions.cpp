#include "game/access/AccessOptions.h"

#include "engine/storage/Storage.h"

namespace tare {

const char* AccessOptions::Key(AccessOption option) {
  switch (option) {
    case AccessOption::TapToMove:
      return "access/tapToMove";
    case AccessOption::ReducedMotion:
      return "access/reducedMotion";
    case AccessOption::LargerText:
      return "access/largerText";
  }
  return "access/unknown";
}

// A stored choice wins; reduced motion follows the system without one.
bool AccessOptions::On(AccessOption option) const {
  if (!world_) return option == AccessOption::ReducedMotion && systemReducedMotion_;
  const Progress& progress = world_->progress();
  const char* key = Key(option);
  if (progress.Has(key)) return progress.GetInt(key) != 0;
  return option == AccessOption::ReducedMotion && systemReducedMotion_;
}

// The default is kept by removing the key; only a choice against it is stored.
void AccessOptions::Set(AccessOption option, bool on) {
  if (!world_) return;
  Progress& progress = world_->progress();
  const bool byDefault = option == AccessOption::ReducedMotion && systemReducedMotion_;
  if (on == byDefault)
    progress.Remove(Key(option));
  else
    progress.SetInt(Key(option), on ? 1 : 0);
}

float EaseSeconds(World& world, float seconds) {
  return ReducedMotion(world) ? seconds * AccessOptions::kReducedEase : seconds;
}

}  // namespace tare
