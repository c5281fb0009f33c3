#include "game/props/liquids/Goldmine_Before.h"

namespace tare {

bool Goldmine_Before::Interact(Object& /*other*/) {
  return false;
}

}  // namespace tare
