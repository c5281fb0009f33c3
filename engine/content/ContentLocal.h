#pragma once
// Internals shared by the content loader's two halves: objects and files
// (Content.cpp), component fields and their JSON types (ContentFields.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare::content {

using nlohmann::json;

// Where a field sits in a component: its declared name, then steps through
// nested arrays (an index) and records (a field name). Stays valid across
// Clone(), unlike a raw pointer.
struct FieldStep {
  size_t index = 0;
  std::string name;  // empty: an array index
};
struct FieldLoc {
  std::string name;
  std::vector<FieldStep> steps;
};

// A reference field whose path is resolved once the whole file is built.
struct RefRequest {
  FieldLoc loc;
  std::string path;     // as written: "A/B", "/Scene/Path" or "@file.json"
  std::string pointer;  // JSON pointer of the value
};

struct FieldError {
  std::string pointer;
  std::string message;
};

// Every declared field of `c`, in declaration order.
std::vector<std::pair<std::string, FieldInfo>> DeclaredFields(Component& c);
// The field at `loc`, or false when the component has no such field.
bool LocateField(Component& c, const FieldLoc& loc, FieldInfo* out);

// Assigns each key of `fields` (a COMPONENT object; "type" is skipped) to the
// declared field of that name. Null references are cleared at once; other
// references are handed back in `refs` for later resolution.
void AssignFields(Component& c, const json& fields, const std::string& pointer, std::vector<RefRequest>* refs,
                  std::vector<FieldError>* errors);

// Files nesting deeper than this (arrays and objects) are refused before
// they are built: the loader walks objects, children and values
// recursively. The content itself nests about 15 levels.
inline constexpr size_t kMaxNesting = 64;

// A content file's document, from JSON text or from MessagePack (how the
// browser's data file holds it), built in one pass. False with the document
// discarded when the bytes are not a document, or nest deeper than
// kMaxNesting (then `tooDeepAt` is the JSON pointer of the first array or
// object past the limit; otherwise it is left empty).
bool ParseDocument(const std::string& bytes, json* out, std::string* tooDeepAt);
// Templates made of templates (prefabs inside prefabs), files deep.
inline constexpr size_t kMaxTemplateChain = 16;
// A content file is a regular file of at most this size (the scene, the
// largest, holds about 60 KB): a FIFO, a device or a link to one is refused
// unread, so it can neither hang the loader nor fill its memory.
inline constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

// JSON pointer helpers: "/a~1b" for key "a/b".
std::string PointerTo(const std::string& base, const std::string& key);
std::string PointerTo(const std::string& base, size_t index);
// A short rendering of a value for error messages.
std::string Shown(const json& value);
std::string JoinNames(const std::vector<std::string>& names, size_t max = 8);

// Vector and colour readers, shared with object transforms.
bool ReadVec(const json& v, int n, float* out);
bool ReadColor(const json& v, Color* out);

// Template roots loaded from files into a world, by handle key, so dumps
// write "@file".
std::unordered_map<uint64_t, std::string>& TemplateFiles(World& world);
uint64_t TemplateKey(SlotId id);

}  // namespace tare::content
