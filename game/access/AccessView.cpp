/*
 * Turns the accessibility state into JSON and passes requests from outside on to the keyboard's
 * focus. Items are addressed by object path, and each request looks its path up in a newly built
 * item list, so a path works only while its item is there. Focusing and activating both go through
 * KeyboardPlay, which keeps one focus for keys and screen reader alike.
 */
#include "game/access/AccessView.h"

#include "game/access/AccessOptions.h"
#include "game/access/AccessTree.h"
#include "game/access/Announcer.h"
#include "game/access/KeyboardPlay.h"
#include "game/access/MoveCarrier.h"

namespace tare {

namespace {

using nlohmann::json;

json ViewPathOf(const ObjRef& o) {
  return o ? json(o->Path()) : json(nullptr);
}

KeyboardPlay* ViewKeys(World& world) {
  const auto all = world.FindAll<KeyboardPlay>();
  return all.empty() ? nullptr : all.front();
}

json ViewItems(World& world) {
  // Made an array at once: a default json value would be written as null, not as an empty list.
  json items = json::array();
  AccessTree* tree = AccessTree::Instance(world).get();
  if (!tree) return items;
  for (const AccessItem& item : tree->Items()) {
    json j{{"path", ViewPathOf(item.object)},
           {"role", AccessRoleName(item.role)},
           {"name", item.name},
           {"rect", json::array({item.rect.x, item.rect.y, item.rect.w, item.rect.h})}};
    // The key is left out for other roles, so its absence means "not a switch" and false means
    // "off".
    if (item.role == AccessItem::Role::Switch) j["checked"] = item.checked;
    items.push_back(j);
  }
  return items;
}

Object* ViewItemAt(World& world, const std::string& path) {
  AccessTree* tree = AccessTree::Instance(world).get();
  if (!tree) return nullptr;
  for (const AccessItem& item : tree->Items())
    if (Object* o = item.object.get(); o && o->Path() == path) return o;
  return nullptr;
}

}  // namespace

void FillAccess(World& world, json& out) {
  const KeyboardPlay* keys = ViewKeys(world);
  const MoveCarrier* carrier = MoveCarrier::Instance(world).get();
  out["focus"] = keys ? ViewPathOf(keys->focus()) : json(nullptr);
  out["ring"] = keys && keys->ringShown();
  // Null during a pick or a carry as well: the carrier has to be in its holding phase.
  out["holding"] = carrier && carrier->holding() && carrier->held() ? json(carrier->held()->object().Path())
                                                                    : json(nullptr);
  out["items"] = ViewItems(world);
  json said = json::array();
  for (const Announcer* announcer : world.FindAll<Announcer>())
    for (const Announcement& a : announcer->said()) said.push_back({{"n", a.number}, {"text", a.text}});
  out["said"] = said;
  const AccessOptions& options = AccessOptions::Of(world);
  out["options"] = {{"tapToMove", options.tapToMove()},
                    {"reducedMotion", options.reducedMotion()},
                    {"largerText", options.largerText()},
                    {"systemReducedMotion", options.systemReducedMotion()}};
}

bool FocusAccessItem(World& world, const std::string& path) {
  KeyboardPlay* keys = ViewKeys(world);
  Object* o = ViewItemAt(world, path);
  return keys && o && keys->Focus(*o);
}

// KeyboardPlay focuses the item first, which also shows the ring, then acts on it. True means the
// item was found and focused; a pick that MoveCarrier refuses still gives true.
bool ActivateAccessItem(World& world, const std::string& path) {
  KeyboardPlay* keys = ViewKeys(world);
  Object* o = ViewItemAt(world, path);
  return keys && o && keys->Activate(*o);
}

}  // namespace tare

namespace tare {

void SetSystemReducedMotion(World& world, bool reduce) {
  AccessOptions::Of(world).SetSystemReducedMotion(reduce);
}

}  // namespace tare
