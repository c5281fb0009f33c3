#include "game/props/liquids/Goldmine_After.h"

namespace tare {

bool Goldmine_After::Interact(Object& /*other*/) {
  return false;
}

}  // namespace tare
