/*
 * Builds the ordered list of what the player can reach at this moment, each entry with a role, a
 * spoken name and a box on screen. Items() keeps nothing between calls: AddPlay gives the level's
 * part, then AddButtons the usable buttons. AddPlay follows MoveCarrier: a prop in hand gives that
 * prop and its targets, a pick or a carry under way gives nothing, and otherwise the level's
 * objects are walked and sorted. Spoken wording goes through Language, with the words of an
 * object's name as the last resort.
 */
#include "game/access/AccessTree.h"

#include <algorithm>
#include <cctype>

#include "game/access/AccessLocal.h"
#include "game/access/MoveCarrier.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/ui/Language.h"

namespace tare {

namespace {

// Props on screen are read in rows this share of the screen's height apart.
constexpr float kTreeRowShare = 0.08f;

// "Water_Mid" -> "Water mid": a name the tables lack still reads as words.
std::string TreeWordsOf(const std::string& name) {
  std::string out;
  // Separators become one space and are dropped at the start, so "_Cup" reads "Cup". A capital
  // later in the name starts a new word: "TeaPot" reads "Tea pot".
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' || c == '#') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    // The cast matters: isupper and tolower are undefined for a negative char, which a non-ASCII
    // byte can be.
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (upper && !out.empty() && out.back() != ' ') out += ' ';
    out += upper && !out.empty() ? char(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  return out;
}

// False too when the world has no Language, which sends PropName on to its next fallback.
bool TreeHasKey(World& world, const std::string& key) {
  const Language* language = Language::Instance(world).get();
  return language && language->current().Has(key);
}

// Reading order: rows from the top, each from the left.
void TreeSortByReading(World& world, std::vector<AccessItem>& items) {
  // On a screen 1000 pixels high a row is 80, so centres at y 70 and y 90 fall in rows 0 and 1.
  // The floor of 1 keeps the division valid when the height is 0.
  const float row = std::max(1.f, kTreeRowShare * float(world.screen().height));
  std::stable_sort(items.begin(), items.end(), [row](const AccessItem& a, const AccessItem& b) {
    // Whole row numbers give the sort a consistent order; a test for "nearly the same height"
    // would not be transitive. Items equal in row and x keep the order of the walk.
    const int ra = int(a.rect.center().y / row), rb = int(b.rect.center().y / row);
    if (ra != rb) return ra < rb;
    return a.rect.center().x < b.rect.center().x;
  });
}

// Depth first, the object itself before its children. The first Text met is the label, even on an
// inactive object.
Text* TreeLabelOf(const Object& o) {
  if (Text* t = o.Get<Text>()) return t;
  for (Object* child : o.children())
    if (Text* t = TreeLabelOf(*child)) return t;
  return nullptr;
}

}  // namespace

void AccessPrefixName::Declare(Fields& f) {
  f("prefix", prefix);
  f("key", key);
}

void AccessName::Declare(Fields& f) {
  f("button", button);
  f("key", key);
}

const char* AccessRoleName(AccessItem::Role role) {
  switch (role) {
    case AccessItem::Role::Prop:
      return "prop";
    case AccessItem::Role::Held:
      return "held";
    case AccessItem::Role::Target:
      return "target";
    case AccessItem::Role::Button:
      return "button";
    case AccessItem::Role::Switch:
      return "switch";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // about a role added without a name.
  return "button";
}

void AccessTree::Declare(Fields& f) {
  Singleton<AccessTree>::Declare(f);
  f("names", names);
  f("namesByPrefix", namesByPrefix);
}

std::vector<AccessItem> AccessTree::Items() {
  std::vector<AccessItem> items;
  // KeyboardPlay steps through this list by index, so the order of these two calls is the order
  // Tab follows.
  AddPlay(items);
  AddButtons(items);
  return items;
}

std::string AccessTree::Grams(World& world, int32_t grams) {
  return Language::Format(world, "say_grams", {{"n", std::to_string(grams)}}, grams);
}

std::string AccessTree::PropName(World& world, const Prop& prop) {
  const std::string byName = "prop_" + prop.object().name;
  if (TreeHasKey(world, byName)) return Language::Format(world, byName);
  const std::string byClass = std::string("prop_") + prop.TypeName();
  if (TreeHasKey(world, byClass)) return Language::Format(world, byClass);
  return TreeWordsOf(prop.object().name);
}

std::string AccessTree::ButtonName(const Button& button) const {
  World& w = button.world();
  const Text* label = TreeLabelOf(button.object());
  const std::string shown = label ? label->text : "";
  const Language* language = Language::Instance(w).get();
  const std::vector<std::pair<std::string, std::string>> args = {
      {"language", language ? language->current().name : "ENGLISH"}, {"label", shown}};
  // An entry for this very button comes before any prefix, and the first match wins.
  for (const AccessName& n : names)
    if (n.button.get() == &button) return Language::Format(w, n.key, args);
  // rfind from position 0 is a "starts with" test. An empty prefix would match every name, so it
  // is skipped. When two prefixes fit, the one listed first wins.
  for (const AccessPrefixName& n : namesByPrefix)
    if (!n.prefix.empty() && button.object().name.rfind(n.prefix, 0) == 0)
      return Language::Format(w, n.key, args);
  if (!shown.empty()) return shown;
  return TreeWordsOf(button.object().name);
}

// In play and free to move: the props, or the one in hand and its targets.
void AccessTree::AddPlay(std::vector<AccessItem>& items) {
  World& w = world();
  if (!access::InPlay(w)) return;
  MoveCarrier* carrier = MoveCarrier::Instance(w).get();
  if (carrier && carrier->busy() && !carrier->holding()) return;  // a pick or a carry under way
  // Gathered apart from `items`, so that the sort below moves only the props.
  std::vector<AccessItem> found;
  auto add = [&](Object& o, AccessItem::Role role, std::string name) {
    AccessItem item;
    item.object = ObjRef(o);
    item.role = role;
    item.name = std::move(name);
    // An object without a box on screen is left out.
    if (access::ScreenBox(w, o, &item.rect)) found.push_back(std::move(item));
  };
  if (carrier && carrier->holding() && carrier->held()) {
    Prop& held = *carrier->held();
    add(held.object(), AccessItem::Role::Held,
        Language::Format(w, "say_held", {{"name", PropName(w, held)}}));
    ElectronicScale* scale = access::Scale(w);
    for (Object* target : carrier->Targets()) {
      if (scale && target == &scale->object()) {
        // The weight spoken is the number on the display at this moment, not a sum of the props. A
        // missing display, or text that does not start with a number, gives 0.
        Text* display = scale->weightText.get();
        const int32_t shown = display ? std::atoi(display->text.c_str()) : 0;
        add(*target, AccessItem::Role::Target,
            Language::Format(w, "say_to_scale", {{"weight", Grams(w, shown)}}));
      } else if (const Prop* p = target->Get<Prop>()) {
        add(*target, AccessItem::Role::Target,
            Language::Format(w, "say_to_prop", {{"name", PropName(w, *p)}, {"weight", Grams(w, p->weight)}}));
      }
    }
    // Not sorted: the targets keep the order MoveCarrier gives them, behind the prop in hand.
    items.insert(items.end(), found.begin(), found.end());
    return;
  }
  MapManager* maps = MapManager::Instance(w).get();
  Map* level = maps ? maps->currentMap.get() : nullptr;
  if (!level) return;
  // A lambda cannot call itself by name, so the walk is handed itself as its first argument.
  auto walk = [&](auto& self, Object& o) -> void {
    // An inactive object hides everything below it. A prop that cannot be moved is only passed
    // over itself: its children are still walked.
    if (!o.activeInHierarchy()) return;
    if (Prop* p = o.Get<Prop>(); p && p->isCanMove) {
      const TextArgs args{{"name", PropName(w, *p)}, {"weight", Grams(w, p->weight)}};
      add(o, AccessItem::Role::Prop,
          Language::Format(w, p->isOnScale ? "say_prop_on_scale" : "say_prop", args));
    }
    for (Object* child : o.children()) self(self, *child);
  };
  walk(walk, level->object());
  TreeSortByReading(w, found);
  items.insert(items.end(), found.begin(), found.end());
}

// A button whose image shows a switch's sprite is a switch, on or off.
void AccessTree::AddButtons(std::vector<AccessItem>& items) {
  for (Button* b : UsableButtons(world())) {
    AccessItem item;
    item.object = ObjRef(b->object());
    item.name = ButtonName(*b);
    item.rect = b->object().Get<RectTransform>()->screenRect();
    if (const Image* image = b->object().Get<Image>()) {
      // The sprite is the only sign of a switch here, so renaming either sprite turns its switches
      // into plain buttons.
      if (image->sprite == "switch_on" || image->sprite == "switch_off") {
        item.role = AccessItem::Role::Switch;
        item.checked = image->sprite == "switch_on";
      }
    }
    items.push_back(std::move(item));
  }
}

}  // namespace tare
