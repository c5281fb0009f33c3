/*
 * Turns live objects into the places where a content file writes them, and gives the checker's
 * rules their shared tree walks and geometry tests. An object's chain of parents becomes a list of
 * named segments, which a file map follows through nested "children" arrays to build a JSON
 * pointer. Both halves must number same-named siblings alike, or a problem would be reported at
 * the wrong twin. Lookups that find nothing answer with the nearest pointer they have, an empty
 * list or null.
 */
#include "tools/checker/CheckerLocal.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/GameManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Prop.h"

namespace tare::checker {

using nlohmann::json;

namespace {

// One object's name as a path segment: "Name", or "Name#2" for the second
// sibling of that name.
std::string Segment(const Object& o, const std::vector<Object*>& siblings) {
  int earlier = 0;
  for (const Object* s : siblings) {
    if (s == &o) break;
    if (s->name == o.name) ++earlier;
  }
  return earlier ? o.name + "#" + std::to_string(earlier + 1) : o.name;
}

// "Name#2" into ("Name", 2); a plain name is the first of its name.
std::pair<std::string, int> SplitSegment(const std::string& s) {
  const size_t hash = s.rfind('#');
  if (hash == std::string::npos || hash + 1 >= s.size()) return {s, 1};
  const std::string digits = s.substr(hash + 1);
  // Anything but one to six digits after the '#' is taken as part of the name, which also keeps
  // std::stoi within range.
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return {s, 1};
  return {s.substr(0, hash), std::stoi(digits)};
}

}  // namespace

// Works in a single pass, so the '~' of an escape just written isn't escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> Segments(const Object& o, const Object* root) {
  std::vector<std::string> out;
  // Climbs from the object to its root, so the segments come out leaf first and are reversed
  // below.
  for (const Object* p = &o; p && p != root; p = p->parent()) {
    const std::vector<Object*>& siblings = p->parent() ? p->parent()->children() : p->world().roots();
    out.push_back(Segment(*p, siblings));
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string Join(const std::vector<std::string>& segments) {
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

// ---------------------------------------------------------------- FileMap

FileMap::FileMap(ContentLoader& loader, std::string file, bool singleRoot)
    : file_(std::move(file)), single_(singleRoot) {
  // A failed read isn't reported here; lookups then answer "/" and Writes answers false.
  loaded_ = loader.ReadJson(file_, &doc_);
}

// Follows the segments as far as the file writes them. `consumed` says how many were matched and
// `node` is the last match, null when there is none. With objects [A, B, B] and segments {"B#2",
// "C"}, where that B has no "children", the result is "/objects/2" with one segment consumed.
std::string FileMap::ObjectAt(const std::vector<std::string>& segments, const json** node,
                              size_t* consumed) const {
  if (node) *node = nullptr;
  if (consumed) *consumed = 0;
  if (!loaded_ || !doc_.is_object() || !doc_.contains("objects") || !doc_["objects"].is_array()) return "/";
  const json* list = &doc_["objects"];
  std::string listPtr = "/objects";
  const json* at = nullptr;
  std::string ptr = "/objects";
  size_t i = 0;
  // A template's segments start below its root object, so the walk begins inside the first entry
  // without consuming a segment.
  if (single_) {
    if (list->empty() || !(*list)[0].is_object()) return ptr;
    at = &(*list)[0];
    ptr = "/objects/0";
  }
  for (; i < segments.size(); ++i) {
    if (at) {
      const auto children = at->find("children");
      if (children == at->end() || !children->is_array()) break;
      list = &*children;
      listPtr = ptr + "/children";
    }
    const auto [name, wanted] = SplitSegment(segments[i]);
    int seen = 0;
    const json* next = nullptr;
    for (size_t k = 0; k < list->size() && !next; ++k) {
      const json& entry = (*list)[k];
      // `seen` goes up on name matches alone, so "B#2" skips the first B whatever else lies
      // between them. `ptr` changes on a full match, and otherwise keeps naming the deepest object
      // found.
      if (entry.is_object() && entry.value("name", std::string()) == name && ++seen == wanted) {
        next = &entry;
        ptr = listPtr + "/" + std::to_string(k);
      }
    }
    if (!next) break;
    at = next;
  }
  if (node) *node = at;
  if (consumed) *consumed = i;
  return ptr;
}

std::string FileMap::ComponentAt(const std::vector<std::string>& segments, const std::string& type) const {
  const json* node = nullptr;
  size_t consumed = 0;
  const std::string ptr = ObjectAt(segments, &node, &consumed);
  if (!node) return ptr;
  const auto components = node->find("components");
  // The "components" array is searched when the whole path was matched; otherwise `node` is an
  // ancestor, and its components belong to another object.
  if (consumed == segments.size() && components != node->end() && components->is_array()) {
    for (size_t i = 0; i < components->size(); ++i)
      if ((*components)[i].is_object() && (*components)[i].value("type", std::string()) == type)
        return ptr + "/components/" + std::to_string(i);
  }
  if (!node->contains("prefab")) return ptr;
  // Inside a prefab instance: its override entry for that part and type.
  std::string key;
  // The unmatched segments form one override key, slashes and all, which Escape then makes a
  // single pointer step: for a Prop on Body/Knob inside the instance at /objects/3,
  // "/objects/3/override/Body~1Knob/Prop".
  for (size_t i = consumed; i < segments.size(); ++i) key += (key.empty() ? "" : "/") + segments[i];
  // The instance's own root has an empty key, unless the file spells it ".".
  if (key.empty() && node->contains("override") && (*node)["override"].is_object() &&
      (*node)["override"].contains("."))
    key = ".";
  return ptr + "/override/" + Escape(key) + "/" + Escape(type);
}

// The field is appended whether or not the file holds it; Writes tells the two cases apart.
std::string FileMap::FieldAt(const std::vector<std::string>& segments, const std::string& type,
                             const std::string& field) const {
  return ComponentAt(segments, type) + "/" + Escape(field);
}

bool FileMap::Writes(const std::string& pointer) const {
  // A json_pointer throws on text that doesn't start with a slash, so such text is turned away
  // first.
  if (!loaded_ || pointer.empty() || pointer[0] != '/') return false;
  return doc_.contains(json::json_pointer(pointer));
}

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 2 gives "2".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string VecText(Vec3 v) {
  return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")";
}

// ---------------------------------------------------------------- tree helpers

void Walk(Object& o, const std::function<void(Object&)>& fn) {
  // The parent comes before its children, which gives the lists built on this walk their tree
  // order.
  fn(o);
  for (Object* c : o.children()) Walk(*c, fn);
}

std::vector<Object*> PropObjects(Object& root) {
  std::vector<Object*> out;
  Walk(root, [&](Object& o) {
    if (o.Get<Prop>()) out.push_back(&o);
  });
  return out;
}

std::vector<Object*> Pickable(const std::vector<Object*>& props) {
  std::vector<Object*> out;
  for (Object* o : props)
    if (o->layer == kPickLayer) out.push_back(o);
  return out;
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& rel) {
  std::vector<std::string> out;
  DIR* d = ::opendir((dir + "/" + rel).c_str());
  // A folder that can't be opened counts as one with no files.
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // The length test leaves out a file named just ".json".
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) out.push_back(rel + "/" + name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// Null when there is no game manager, no scale set on it, or no trigger box among the scale's
// components; its solid boxes are passed over.
BoxCollider* ScaleTrigger(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  ElectronicScale* scale = gm ? gm->electronicScale.get() : nullptr;
  if (!scale) return nullptr;
  for (auto& c : scale->object().components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get()); box && box->isTrigger) return box;
  return nullptr;
}

// Measures along the box's own axes, so a turned box is handled too. Height is ignored, and a
// point exactly on the edge counts as over it.
bool OverFootprint(const OrientedBox& box, Vec3 p) {
  const Vec3 d = p - box.center;
  return std::fabs(glm::dot(d, box.axes[0])) <= box.halfExtents.x &&
         std::fabs(glm::dot(d, box.axes[2])) <= box.halfExtents.z;
}

bool ActiveWithin(const Object& o, const Object& root) {
  for (const Object* p = &o; p; p = p->parent()) {
    if (!p->activeSelf()) return false;
    // The root's own flag has been tested by now, but parents above it aren't looked at. If `root`
    // is never met, the climb goes to the top of the tree.
    if (p == &root) return true;
  }
  return true;
}

// The first box in component order, trigger or solid; null when the object has none.
BoxCollider* ColliderOf(Object& o) {
  for (auto& c : o.components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get())) return box;
  return nullptr;
}

}  // namespace tare::checker
