// Component fields from JSON and back: the type rules of each FieldKind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "engine/content/Content.h"
#include "engine/content/ContentLocal.h"

namespace tare {
namespace content {

namespace {

// Turns JSON into the declared fields of a component and back again, with both directions driven
// by the list that the component's Declare() reports to a visitor. On the way in, AssignFields
// matches keys to fields and recurses through arrays and records; plain values are written at
// once, while object and component references are only queued as requests with a FieldLoc, the
// route to the field. LocateField later walks such a route to find the field again. On the way
// out, DumpFields visits the same declarations and writes each value by its kind. Wrong input adds
// an error and the work goes on with the next value.
class Collect : public Fields {
 public:
  std::vector<std::pair<std::string, FieldInfo>> fields;
  void Visit(const char* name, const FieldInfo& field) override { fields.emplace_back(name, field); }
};

// Runs the record's own declare function on its address, so the FieldInfo pointers lead into that
// one record. They are good only while it stays in place: resizing an array that holds it can
// leave them dangling.
std::vector<std::pair<std::string, FieldInfo>> RecordFields(const FieldInfo& record) {
  Collect collect;
  record.declare(record.ptr, collect);
  // A member of a local is not moved implicitly on return, so without std::move the whole list
  // would be copied.
  return std::move(collect.fields);
}

// Passes the full count as the limit to JoinNames, so the message lists every declared name and is
// never cut short.
std::string UnknownField(const std::string& key, const std::string& owner,
                         const std::vector<std::pair<std::string, FieldInfo>>& declared) {
  std::vector<std::string> names;
  for (const auto& d : declared) names.push_back(d.first);
  return "unknown field '" + key + "' of " + owner + " (" +
         (names.empty() ? std::string("it declares no fields")
                        : "declared: " + content::JoinNames(names, names.size())) +
         ")";
}

// Finds one field by name without collecting the rest.
class FindOne : public Fields {
 public:
  // Keeps a reference to the name, so the string must outlive the visitor.
  explicit FindOne(const std::string& name) : name_(name) {}
  bool found = false;
  FieldInfo field;
  void Visit(const char* name, const FieldInfo& f) override {
    // The first declaration of a name wins. Declare() can't be stopped early, so later visits just
    // fall through here.
    if (found || name_ != name) return;
    found = true;
    field = f;
  }

 private:
  const std::string& name_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes "#rrggbb" or "#rrggbbaa" with digits in either case, and writes `out` only when every
// digit is valid. "#ff8000" gives 255/255, 128/255 and 0, or about (1, 0.502, 0), with alpha left
// at 1.
bool ReadHexColor(const std::string& s, Color* out) {
  // Both lengths are odd, so after the '#' the digits come in pairs and s[i + 1] below stays in
  // range.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float ch[4] = {0, 0, 0, 1};
  for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    ch[k] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  *out = Color(ch[0], ch[1], ch[2], ch[3]);
  return true;
}

// Accepts a number of any JSON form if it is whole and fits in 32 bits, and leaves `out` alone
// otherwise. The limits are held as doubles, which represent every int32 exactly, so the last
// conversion through double loses nothing.
bool ReadInt(const json& v, int32_t* out) {
  constexpr double kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  if (v.is_number_unsigned()) {
    // Unsigned values get their own test, as one above the int64 range would turn negative if read
    // as signed. 3000000000 is refused here.
    if (v.get<uint64_t>() > static_cast<uint64_t>(kMax)) return false;
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i < kMin || i > kMax) return false;
  } else if (v.is_number_float()) {
    // 2.0 is a whole number written as a float; 1.5 is not an integer.
    const double d = v.get<double>();
    // NaN fails the floor comparison because it never equals itself; infinity passes that but
    // fails the range.
    if (std::floor(d) != d || d < kMin || d > kMax) return false;
  } else {
    return false;
  }
  *out = static_cast<int32_t>(v.get<double>());
  return true;
}

// Carries the two output lists through the recursion. `ptr` is the JSON pointer used in messages,
// and `loc` is the matching route through the declared fields, used to find a reference field
// again.
class Assigner {
 public:
  Assigner(std::vector<RefRequest>* refs, std::vector<FieldError>* errors) : refs_(refs), errors_(errors) {}

  void Assign(const FieldInfo& f, const json& v, const std::string& ptr, FieldLoc& loc) {
    switch (f.kind) {
      case FieldKind::Int:
        if (!ReadInt(v, static_cast<int32_t*>(f.ptr))) Fail(ptr, "an integer (32-bit)", v);
        return;
      case FieldKind::Float:
        if (!v.is_number()) return Fail(ptr, "a number", v);
        *static_cast<float*>(f.ptr) = v.get<float>();
        return;
      case FieldKind::Bool:
        if (!v.is_boolean()) return Fail(ptr, "true or false", v);
        *static_cast<bool*>(f.ptr) = v.get<bool>();
        return;
      case FieldKind::String:
        if (!v.is_string()) return Fail(ptr, "a string", v);
        *static_cast<std::string*>(f.ptr) = v.get<std::string>();
        return;
      case FieldKind::Vec2:
        // ReadVec writes through the address of x, which relies on the vector's components being
        // floats laid out one after another.
        if (!ReadVec(v, 2, &static_cast<Vec2*>(f.ptr)->x)) Fail(ptr, "an array of 2 numbers", v);
        return;
      case FieldKind::Vec3:
        if (!ReadVec(v, 3, &static_cast<Vec3*>(f.ptr)->x)) Fail(ptr, "an array of 3 numbers", v);
        return;
      case FieldKind::Color:
        if (!ReadColor(v, static_cast<Color*>(f.ptr)))
          Fail(ptr, "a color: an array of 3 or 4 numbers in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"", v);
        return;
      // The two JSON kinds take any value, null included, so they have no error case.
      case FieldKind::Json:
        *static_cast<json*>(f.ptr) = v;
        return;
      case FieldKind::SharedJson:
        *static_cast<SharedJson*>(f.ptr) = SharedJson(v);
        return;
      case FieldKind::ObjRef:
      case FieldKind::CompRef:
        return AssignRef(f, v, ptr, loc);
      case FieldKind::Array:
        return AssignArray(f, v, ptr, loc);
      case FieldKind::Struct:
        return AssignRecord(f, v, ptr, loc);
    }
  }

  // Keys of `v` onto the declared fields, each with its own pointer.
  void AssignKeys(const std::vector<std::pair<std::string, FieldInfo>>& declared, const json& v,
                  const std::string& ptr, const std::string& owner, FieldLoc& loc, bool skipType) {
    // `v` must be an object, since key() throws on an array element. Fields whose keys are absent
    // keep the value they had.
    for (auto item = v.begin(); item != v.end(); ++item) {
      const std::string& key = item.key();
      const json& value = item.value();
      if (skipType && (key == "type" || key == "enabled")) continue;  // component-level keys
      const std::string kptr = PointerTo(ptr, key);
      const auto it =
          std::find_if(declared.begin(), declared.end(), [&](const auto& d) { return d.first == key; });
      if (it == declared.end()) {
        errors_->push_back({kptr, UnknownField(key, owner, declared)});
        continue;
      }
      // An empty name means the component's own level: the key starts a fresh location. Deeper
      // down it becomes a step, popped afterwards so that the next key sees the parent's location.
      // For {"items": [{"target": "Badge"}]} the request holds the name "items" and the steps
      // index 0, then "target".
      if (loc.name.empty()) {
        FieldLoc top{key, {}};
        Assign(it->second, value, kptr, top);
      } else {
        loc.steps.push_back({0, key});
        Assign(it->second, value, kptr, loc);
        loc.steps.pop_back();
      }
    }
  }

 private:
  // Null clears the reference at once. A string is only queued, so the field keeps its old value
  // until the request is resolved.
  void AssignRef(const FieldInfo& f, const json& v, const std::string& ptr, FieldLoc& loc) {
    if (v.is_null()) {
      if (f.kind == FieldKind::ObjRef)
        *static_cast<ObjRef*>(f.ptr) = ObjRef();
      else
        static_cast<ComponentRef*>(f.ptr)->Reset();
      return;
    }
    if (!v.is_string()) {
      const std::string want = f.kind == FieldKind::ObjRef
                                   ? std::string("a path to an object")
                                   : std::string("a path to an object with a ") + f.refType + " component";
      return Fail(ptr, want + " (a string, or null)", v);
    }
    refs_->push_back({loc, v.get<std::string>(), ptr});
  }

  void AssignArray(const FieldInfo& f, const json& v, const std::string& ptr, FieldLoc& loc) {
    if (!v.is_array()) return Fail(ptr, "an array", v);
    // The resize must come before any element() call, as it may move the storage. The array takes
    // the file's length even if some elements then fail, and [] empties it.
    f.array->resize(f.ptr, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // A step with an empty name marks an array index; LocateField tells the two sorts of step
      // apart by this.
      loc.steps.push_back({i, {}});
      Assign(f.array->element(f.ptr, i), v[i], PointerTo(ptr, i), loc);
      loc.steps.pop_back();
    }
  }

  void AssignRecord(const FieldInfo& f, const json& v, const std::string& ptr, FieldLoc& loc) {
    if (!v.is_object()) return Fail(ptr, "an object of field values", v);
    // loc.name is the component's top-level field, so a nested record is reported under that name
    // and the pointer shows the exact place.
    AssignKeys(RecordFields(f), v, ptr, "the record '" + loc.name + "'", loc, false);
  }

  void Fail(const std::string& ptr, const std::string& expected, const json& got) {
    errors_->push_back({ptr, "expected " + expected + ", got " + Shown(got)});
  }

  std::vector<RefRequest>* refs_;
  std::vector<FieldError>* errors_;
};

}  // namespace

std::vector<std::pair<std::string, FieldInfo>> DeclaredFields(Component& c) {
  Collect collect;
  c.Declare(collect);
  return std::move(collect.fields);
}

// Follows a route from the component down to one field, and leaves `out` unset on failure. As it
// starts from names and indexes rather than a stored address, it works after an array has moved,
// and on another component that declares the same fields.
bool LocateField(Component& c, const FieldLoc& loc, FieldInfo* out) {
  FindOne find(loc.name);
  c.Declare(find);
  if (!find.found) return false;
  FieldInfo f = find.field;
  for (const FieldStep& step : loc.steps) {
    if (step.name.empty()) {
      // The size is checked again because the array may have shrunk since the route was recorded.
      if (f.kind != FieldKind::Array || step.index >= f.array->size(f.ptr)) return false;
      f = f.array->element(f.ptr, step.index);
      continue;
    }
    if (f.kind != FieldKind::Struct) return false;
    const auto fields = RecordFields(f);
    const auto it =
        std::find_if(fields.begin(), fields.end(), [&](const auto& d) { return d.first == step.name; });
    if (it == fields.end()) return false;
    // Copies the FieldInfo out, as the list it was found in dies at the end of this pass.
    f = it->second;
  }
  *out = f;
  return true;
}

// Starts with an empty location, which marks the component level, and skips "type" and "enabled"
// there. Inside a record those two are ordinary keys.
void AssignFields(Component& c, const json& fields, const std::string& pointer, std::vector<RefRequest>* refs,
                  std::vector<FieldError>* errors) {
  Assigner assigner(refs, errors);
  FieldLoc top;
  assigner.AssignKeys(DeclaredFields(c), fields, pointer, c.TypeName(), top, true);
}

// Escapes the key as JSON Pointer requires, one character at a time so that an escape is never
// escaped again: "a/b~c" becomes "a~1b~0c".
std::string PointerTo(const std::string& base, const std::string& key) {
  std::string out = base + "/";
  for (char ch : key) {
    if (ch == '~')
      out += "~0";
    else if (ch == '/')
      out += "~1";
    else
      out += ch;
  }
  return out;
}

std::string PointerTo(const std::string& base, size_t index) {
  return base + "/" + std::to_string(index);
}

std::string Shown(const json& value) {
  std::string s = value.dump();
  // Text over 40 characters is cut to 37 plus the dots, so a message shows at most 40.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// With five names and a limit of two the result is "a, b, ... (3 more)".
std::string JoinNames(const std::vector<std::string>& names, size_t max) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < max; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > max) out += ", ... (" + std::to_string(names.size() - max) + " more)";
  return out;
}

bool ReadVec(const json& v, int n, float* out) {
  if (!v.is_array() || v.size() != static_cast<size_t>(n)) return false;
  // Every element is checked before the first write, so a bad array never leaves a vector half
  // changed.
  for (const json& e : v)
    if (!e.is_number()) return false;
  for (int i = 0; i < n; ++i) out[i] = v[static_cast<size_t>(i)].get<float>();
  return true;
}

bool ReadColor(const json& v, Color* out) {
  if (v.is_string()) return ReadHexColor(v.get<std::string>(), out);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  float ch[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    ch[i] = v[i].get<float>();
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(ch[i] >= 0.f && ch[i] <= 1.f)) return false;
  }
  *out = Color(ch[0], ch[1], ch[2], ch[3]);
  return true;
}

// Template roots loaded from a file, by handle, so dumps can name the file.
struct TemplateFileNames : WorldExtension {
  std::unordered_map<uint64_t, std::string> files;
};

std::unordered_map<uint64_t, std::string>& TemplateFiles(World& world) {
  return world.Extension<TemplateFileNames>().files;
}

// Packs the handle with the index in the high 32 bits and the generation below: index 3,
// generation 2 gives 0x0000000300000002. A slot used again under a new generation therefore
// doesn't match the old file name.
uint64_t TemplateKey(SlotId id) {
  return (uint64_t(id.index) << 32) | id.gen;
}

}  // namespace content

// ---------------------------------------------------------------- dump

namespace {

using content::json;

json RefTarget(Object* o) {
  if (!o) return nullptr;
  // Only a template's root can be written as "@file"; its children, and roots with no recorded
  // file, fall back to their path.
  if (o->isTemplate() && !o->parent()) {
    auto& files = content::TemplateFiles(o->world());
    auto it = files.find(content::TemplateKey(o->id()));
    if (it != files.end()) return "@" + it->second;
  }
  return o->Path();
}

// Mirrors Assign kind by kind, but not always in the same spelling: a color read from hex comes
// out as four numbers, and a float widens to double, so 0.1 may print as 0.10000000149011612.
json DumpValue(const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Int:
      return *static_cast<int32_t*>(f.ptr);
    case FieldKind::Float:
      return *static_cast<float*>(f.ptr);
    case FieldKind::Bool:
      return *static_cast<bool*>(f.ptr);
    case FieldKind::String:
      return *static_cast<std::string*>(f.ptr);
    case FieldKind::Vec2: {
      const Vec2 v = *static_cast<Vec2*>(f.ptr);
      return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      const Vec3 v = *static_cast<Vec3*>(f.ptr);
      return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Color: {
      const Color c = *static_cast<Color*>(f.ptr);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Json:
      return *static_cast<json*>(f.ptr);
    case FieldKind::SharedJson:
      return static_cast<SharedJson*>(f.ptr)->get();
    case FieldKind::ObjRef:
      return RefTarget(static_cast<ObjRef*>(f.ptr)->get());
    // Only the owning object's path is written, the same form AssignRef reads; the component type
    // is known from the field's declaration.
    case FieldKind::CompRef: {
      Component* c = static_cast<ComponentRef*>(f.ptr)->getBase();
      return c ? RefTarget(&c->object()) : json(nullptr);
    }
    case FieldKind::Array: {
      json out = json::array();
      const size_t n = f.array->size(f.ptr);
      for (size_t i = 0; i < n; ++i) out.push_back(DumpValue(f.array->element(f.ptr, i)));
      return out;
    }
    case FieldKind::Struct: {
      json out = json::object();
      for (const auto& [name, field] : content::RecordFields(f)) out[name] = DumpValue(field);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

// The JSON object sorts its keys, so the output is in name order, not in the order of declaration.
json DumpFields(Component& c) {
  json out = json::object();
  for (const auto& [name, field] : content::DeclaredFields(c)) out[name] = DumpValue(field);
  return out;
}

}  // namespace tare
