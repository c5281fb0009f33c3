#pragma once
// What a keyboard moves through and a screen reader reads, now: in play, the
// props (in reading order on screen), or, while one is in hand, that prop
// (to put back) and where it may go (its partners, then the scale); then the
// buttons of the screen. Each item has a spoken name from the string tables
// ("Teapot, 200 grams, on the scale"), its box on screen, and for a switch
// whether it is on.
//
// Content: `names` gives each button its spoken name's key, `namesByPrefix`
// those of buttons made at run time (a button without one is named by its
// label's text). A prop is named by "prop_" and its
// object's name, else "prop_" and its class, else by its name's words.

#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "game/core/Singleton.h"

namespace tare {

class Prop;

struct AccessName {
  Ref<Button> button;
  std::string key;  // {language} is the language's name, {label} the button's label text
  void Declare(Fields& f);
};

// The buttons a panel makes as it runs (the chapter map's level cells), by
// the start of their objects' names.
struct AccessPrefixName {
  std::string prefix;
  std::string key;
  void Declare(Fields& f);
};

struct AccessItem {
  enum class Role { Prop, Held, Target, Button, Switch };
  ObjRef object;
  Role role = Role::Button;
  std::string name;
  Rect rect;
  bool checked = false;  // a switch that is on
};

const char* AccessRoleName(AccessItem::Role role);

class AccessTree : public Singleton<AccessTree> {
  TARE_COMPONENT(AccessTree)
  std::vector<AccessName> names;
  std::vector<AccessPrefixName> namesByPrefix;

  void Declare(Fields& f) override;

  // Every item now, in order.
  std::vector<AccessItem> Items();
  // A prop's spoken name alone ("Teapot"), and with its weight ("Teapot, 200 grams").
  static std::string PropName(World& world, const Prop& prop);
  static std::string Grams(World& world, int32_t grams);
  std::string ButtonName(const Button& button) const;

 private:
  void AddPlay(std::vector<AccessItem>& items);
  void AddButtons(std::vector<AccessItem>& items);
};

}  // namespace tare
