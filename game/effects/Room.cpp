/*
 * Registers a room's light, shadow and sky settings as named fields.
 */
#include "game/effects/Room.h"

namespace tare {

void Room::Declare(Fields& f) {
  Component::Declare(f);
  f("lightColor", lightColor);
  f("lightIntensity", lightIntensity);
  f("shadowStrength", shadowStrength);
  f("sky", sky);
}

}  // namespace tare
