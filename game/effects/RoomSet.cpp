/*
 * Switches on one room of the list, switches off the others, and copies its look to the shared
 * light and camera; creation applies the `room` field.
 */
#include "game/effects/RoomSet.h"

namespace tare {

void RoomSet::Declare(Fields& f) {
  Component::Declare(f);
  f("rooms", rooms);
  f("light", light);
  f("camera", camera);
  f("room", room);
}

void RoomSet::OnCreate() {
  Show(room);
}

void RoomSet::Show(int32_t index) {
  if (rooms.empty()) return;
  const int32_t count = int32_t(rooms.size());
  // Negative indices give the first room and large ones wrap: with three rooms, 5 shows room 2.
  _shown = index < 0 ? 0 : index % count;
  for (int32_t i = 0; i < count; ++i)
    if (Room* r = rooms[size_t(i)].get()) r->object().SetActive(i == _shown);
  const Room* shownRoom = rooms[size_t(_shown)].get();
  // An empty slot leaves the previous light and sky.
  if (!shownRoom) return;
  if (Light* l = light.get()) {
    l->color = shownRoom->lightColor;
    l->intensity = shownRoom->lightIntensity;
    l->shadowStrength = shownRoom->shadowStrength;
  }
  if (Camera* c = camera.get()) c->background = shownRoom->sky;
}

RoomSet* RoomSet::Of(World& world) {
  const std::vector<RoomSet*> sets = world.FindAll<RoomSet>();
  return sets.empty() ? nullptr : sets.front();
}

}  // namespace tare
