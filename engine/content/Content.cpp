/*
 * Turns JSON or MessagePack documents into objects of a world, with prefab files built as
 * templates that instances are copied from. A Builder, made anew for each public call, works on
 * state held in the loader: errors, cached and failed templates, and references that wait for the
 * scene. Objects are built depth first while their reference fields are merely queued; once a
 * file's objects exist, the paths are resolved and written into the fields. A scene load that adds
 * errors discards what it built, and a good one switches its roots on as its last step.
 */
#include "engine/content/Content.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/content/ContentLocal.h"
#include "engine/core/Files.h"

namespace tare {

using content::json;
using content::PointerTo;
using content::Shown;

// A reference field waiting for its path to resolve. The component is held
// weakly: a template that fails is discarded while its requests may still wait.
struct ContentLoader::Pending {
  ComponentRef component;
  // Names the field instead of pointing at it: ResolveOne looks up the address when it is about to
  // write, so no raw pointer into the component is kept while the request waits.
  content::FieldLoc loc;
  std::string path;     // "A/B", "/Scene/Path" or "@file.json"
  std::string file;     // where it was written
  std::string pointer;  // and at which JSON pointer
};

namespace {

// CheckKeys reports a key missing from these lists as unknown, so a key the build code starts to
// read must be added here too.
const std::vector<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",  "position",
                                              "rotation", "scale", "components", "children"};
// The object keys plus "prefab" and "override"; BuildObject picks between the two lists by whether
// "prefab" is present.
const std::vector<std::string> kInstanceKeys = {"prefab",     "name",     "tag",      "layer",
                                                "active",     "position", "rotation", "scale",
                                                "components", "children", "override"};

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Content paths stay inside the content root: relative, without "..".
bool InsideRoot(const std::string& file, std::string* why) {
  // On failure why gets a fragment that callers append to "expected a path inside the content
  // root; ". It is left alone when the path passes.
  if (file.empty()) {
    *why = "got an empty path";
    return false;
  }
  // A colon in second place catches drive paths such as "C:/a.json" and also "C:a.json", which has
  // no slash after the drive.
  if (file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':')) {
    *why = "got the absolute path '" + file + "'";
    return false;
  }
  // Compares whole segments, split at either kind of slash: "a/../b.json" fails on its second
  // segment, while "a..b/c.json" passes because ".." is just part of a name there.
  size_t start = 0;
  // The bound is inclusive so that a trailing slash leaves one empty last segment to compare, with
  // start equal to the size, and then the loop ends.
  while (start <= file.size()) {
    size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0) {
      *why = "got '" + file + "', whose '..' leaves it";
      return false;
    }
    start = end + 1;
  }
  return true;
}

// "Name#3" names the third sibling called "Name", as Object::Path() writes it.
Object* FindSegment(const std::vector<Object*>& siblings, std::string_view segment) {
  // Without a number the first sibling of that name is meant, so "Door" and "Door#1" find the same
  // object.
  int wanted = 1;
  std::string_view name = segment;
  const size_t hash = segment.rfind('#');
  if (hash != std::string_view::npos) {
    const std::string_view digits = segment.substr(hash + 1);
    // At most eight digits are taken as a number, which keeps std::stoi within an int. With no
    // digits, more digits or other characters after the '#', the whole segment stays the name.
    if (!digits.empty() && digits.size() < 9 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
      wanted = std::stoi(std::string(digits));
      name = segment.substr(0, hash);
    }
  }
  int seen = 0;
  // The count goes up only on a name match, as && skips it otherwise. For "B#2" among A, B, C, B
  // the matches count 1 and then 2, so the last one is returned; "B#0" never matches, since
  // counting starts at 1.
  for (Object* o : siblings)
    if (o->name == name && ++seen == wanted) return o;
  return nullptr;
}

// Walks "A/B#2/C" starting among `first`.
Object* WalkPath(const std::vector<Object*>& first, std::string_view path) {
  // Each turn takes the text before the next slash, finds it on the current level and goes down to
  // that object's children. There is no backtracking: if "A" has no "B", a second sibling "A" is
  // tried only when the path says "A#2".
  const std::vector<Object*>* level = &first;
  Object* found = nullptr;
  while (true) {
    const size_t slash = path.find('/');
    // With no slash left, substr(0, npos) gives the rest of the path, which is the last segment.
    found = FindSegment(*level, path.substr(0, slash));
    if (!found || slash == std::string_view::npos) return found;
    path = path.substr(slash + 1);
    level = &found->children();
  }
}

std::string TypeNames(const Object& o) {
  std::vector<std::string> names;
  for (auto& c : o.components()) names.emplace_back(c->TypeName());
  return names.empty() ? "no components" : content::JoinNames(names);
}

// Levenshtein distance without regard to case, kept in one row of the table. "camera" against
// "Camera" gives 0; "Ligth" against "Light" gives 2, because a swap of neighbours costs two edits.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // row[j] still holds the value for the previous letter of a. It is saved before being
      // overwritten because the next column needs it as its diagonal.
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// The registered names closest to an unknown one first.
std::string KnownTypes(const ComponentRegistry& registry, const std::string& wanted) {
  std::vector<std::string> names = registry.Names();
  // Stable, so names at the same distance keep the order in which the registry lists them.
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return EditDistance(a, wanted) < EditDistance(b, wanted);
  });
  return names.empty() ? "none registered" : content::JoinNames(names, 6);
}

// Collects the position of a syntax error (the DOM parse does not give it).
class ErrorSax : public nlohmann::json_sax<json> {
 public:
  // Stays empty when the text parses without an error.
  std::string what;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // The exception is handed over rather than thrown, so its text is copied here; returning false
    // ends the parse at the first error.
    what = ex.what();
    return false;
  }
};

// Finds where a file nests deeper than the loader follows (objects, their
// children and fields are walked recursively): the JSON pointer of the first
// array or object past the limit. Runs before the document is built.
class DepthSax : public nlohmann::json_sax<json> {
 public:
  std::string tooDeepAt;  // empty: within the limit (or not valid JSON)
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  // A key arrives only inside an open object, so there is a frame to write it to. It stays there
  // until the next key and names whichever value follows.
  bool key(string_t& k) override {
    stack_.back().key = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Frame {
    bool array = false;
    // next counts the elements started so far, index is the place of the current one. They differ
    // by one once an element has started: after the third, next is 3 and index is 2.
    size_t next = 0, index = 0;
    std::string key;
  };
  // A value starts: inside an array it takes the next index.
  bool Value() {
    if (!stack_.empty() && stack_.back().array) stack_.back().index = stack_.back().next++;
    return true;
  }
  bool Open(bool array) {
    // The container is itself a value of its parent, so the parent's index must move on first;
    // otherwise the pointer would name the element before it.
    Value();
    // The stack holds the containers already open, so a full stack means this one would be a level
    // too many. It is not pushed: the parents' keys and indices already spell out its place.
    if (stack_.size() >= content::kMaxNesting) {
      tooDeepAt = Pointer();
      return false;
    }
    stack_.push_back(Frame{array, 0, 0, {}});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }
  std::string Pointer() const {
    std::string out;
    // Rebuilds the path from the outermost frame inwards. An object at key "objects" followed by
    // an array at index 2 gives "/objects/2".
    for (const Frame& f : stack_) out = f.array ? PointerTo(out, f.index) : PointerTo(out, f.key);
    return out.empty() ? "/" : out;
  }
  std::vector<Frame> stack_;
};

std::string ParseProblem(const std::string& text) {
  // Parses the text a second time just for the message, so it is worth calling only after a parse
  // has failed.
  ErrorSax sax;
  json::sax_parse(text, &sax);
  // The library puts a bracketed exception name in front of its message. That name spells
  // parse_error with an underscore, so the search with a space finds the start of the readable
  // part, which gives the line and column.
  const size_t at = sax.what.find("parse error");
  return at == std::string::npos ? sax.what : sax.what.substr(at);
}

// The browser's data file holds the scene, the levels and the prefabs as
// MessagePack: the same documents, parsed when the game was built, read
// without scanning text. A document is an object, and no JSON text starts
// with a byte that starts a MessagePack map.
bool IsMessagePack(const std::string& bytes) {
  // The cast to unsigned char matters where char is signed, since the bytes looked for are all
  // 0x80 or above. An empty file counts as 0, so it goes to the JSON parser and is reported as a
  // syntax error.
  const auto first = bytes.empty() ? 0u : unsigned(static_cast<unsigned char>(bytes[0]));
  return (first >= 0x80 && first <= 0x8f) || first == 0xde || first == 0xdf;
}

// Builds the document in one pass, stopping at the first array or object
// past the nesting limit (or one claiming more entries than a file has bytes),
// so a file nested too deep is never built whole.
class LimitedDomSax : public nlohmann::detail::json_sax_dom_parser<json> {
  using Dom = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  // With exceptions off, a syntax error makes the parse return false instead of throwing.
  explicit LimitedDomSax(json& out) : Dom(out, /*allow_exceptions=*/false) {}
  // These four hide the base's methods and do not override them. It works because sax_parse is a
  // template over the handler's type; called through a pointer to the base, the limits would be
  // skipped.
  bool start_object(std::size_t n) { return Open(n) && Dom::start_object(n); }
  bool end_object() { return Close() && Dom::end_object(); }
  bool start_array(std::size_t n) { return Open(n) && Dom::start_array(n); }
  bool end_array() { return Close() && Dom::end_array(); }
  bool tooDeep = false;

 private:
  bool Open(std::size_t n) {
    // JSON text gives no count in advance and passes size_t(-1), while MessagePack states one. An
    // entry takes at least a byte, so a count above the file limit cannot be true. tooDeep stays
    // false here, and the file is then reported as a broken document rather than a deep one.
    if (n != std::size_t(-1) && n > content::kMaxFileBytes) return false;
    if (++depth_ <= content::kMaxNesting) return true;
    tooDeep = true;
    return false;
  }
  bool Close() {
    --depth_;
    return true;
  }
  size_t depth_ = 0;
};

}  // namespace

// On failure out holds a discarded value. tooDeepAt is written only when nesting was the cause, so
// a caller passes it in empty and tests it afterwards to tell the two kinds of failure apart.
bool content::ParseDocument(const std::string& bytes, json* out, std::string* tooDeepAt) {
  const auto format = IsMessagePack(bytes) ? nlohmann::json::input_format_t::msgpack
                                           : nlohmann::json::input_format_t::json;
  *out = json();
  LimitedDomSax dom(*out);
  if (json::sax_parse(bytes, &dom, format) && !dom.is_errored()) return true;
  *out = json(json::value_t::discarded);
  if (dom.tooDeep) {
    // The first pass knows that the limit was crossed but not where. This second pass runs only on
    // that failure, counts levels by the same limit and keeps the keys and indices needed to name
    // the place.
    DepthSax depth;
    json::sax_parse(bytes, &depth, format);
    *tooDeepAt = depth.tooDeepAt.empty() ? "/" : depth.tooDeepAt;
  }
  return false;
}

namespace {

}  // namespace

// ---------------------------------------------------------------- builder

class ContentLoader::Builder {
 public:
  // Holds nothing but references to the loader and its world, so a Builder can be made for one
  // call and dropped; what must last between calls is in the loader.
  explicit Builder(ContentLoader& loader) : l_(loader), world_(loader.world_) {}

  // Leaves the world with the whole scene or with none of its roots: the objects are built
  // inactive, then references are resolved, then the roots are either discarded or switched on.
  bool LoadScene(const std::string& file);
  Object* LoadTemplate(const std::string& file, const std::string* refFile, const std::string* refPointer);
  Object* BuildTemplate(const std::string& name, const json& doc);
  // `unreadable` tells a missing file from one that is not valid JSON.
  bool ReadJsonAt(const std::string& file, json* out, const std::string* refFile,
                  const std::string* refPointer, bool* unreadable);

 private:
  // A file being built: its roots anchor its relative references.
  struct FileCtx {
    std::string file;
    bool isTemplate = false;
    // One root for a template, any number in file order for a scene. They are filled in before
    // ResolveRefs runs, because FindRelative searches from them.
    std::vector<Object*> roots;
    // Queued by ApplyFields and emptied by ResolveRefs. A path may name an object that comes later
    // in the file, so it cannot be looked up while the file is being built.
    std::vector<Pending> refs;
  };

  void Error(const std::string& file, const std::string& pointer, const std::string& message);
  const json* ObjectsOf(const json& doc, const std::string& file, bool single);
  void CheckKeys(const json& j, const std::string& ptr, const FileCtx& ctx,
                 const std::vector<std::string>& allowed, const char* what);

  // Returns null if nothing could be built, and the parent then carries on with its next child.
  // rootActive is given only for the roots of a scene; children and templates pass null and get
  // their active flag set directly.
  Object* BuildObject(const json& j, const std::string& ptr, Object* parent, FileCtx& ctx, bool* rootActive);
  Object* BuildInstance(const json& j, const std::string& ptr, Object* parent, FileCtx& ctx,
                        bool* rootActive);
  void ApplyObject(Object& o, const json& j, const std::string& ptr, FileCtx& ctx);
  void ApplyPose(Object& o, const json& j, const std::string& ptr, const FileCtx& ctx);
  void ApplyActive(Object& o, const json& j, const std::string& ptr, const FileCtx& ctx, bool fallback,
                   bool* rootActive);
  void AddComponent(Object& o, const json& j, const std::string& ptr, FileCtx& ctx);
  void ApplyFields(Component& c, const json& fields, const std::string& ptr, FileCtx& ctx);
  void ApplyOverrides(Object& instance, const json& overrides, const std::string& ptr, FileCtx& ctx);

  // Loading a template from here is fine while ctx.refs is being walked, because each file has its
  // own FileCtx and queues its references there.
  void ResolveRefs(FileCtx& ctx);
  void ResolveDeferred();
  void ResolveOne(const Pending& p, const FileCtx* ctx);
  // In a template "A/B" starts below the root, whose own name is not part of the path; in a scene
  // the same path starts with a root called "A".
  Object* FindRelative(const FileCtx& ctx, const std::string& path) const;
  // Needs source and copy to have the same shape, as components and children are paired by index.
  // It must therefore run right after the copy is made, before anything is added to it.
  void CopyDeferred(const Object& source, const Object& copy);
  // Matches by component and field name, so whatever waits under that name on that component is
  // dropped.
  void DropDeferred(const Component& c, const json& fields);
  void DiscardTemplatesFrom(size_t first);

  ContentLoader& l_;
  World& world_;
};

void ContentLoader::Builder::Error(const std::string& file, const std::string& pointer,
                                   const std::string& message) {
  // An error with the same file, pointer and message as an earlier one is not added again, so a
  // fault reached by several routes is listed once.
  ContentError e{file, pointer, message};
  for (const ContentError& old : l_.errors_)
    if (old.file == e.file && old.path == e.path && old.message == e.message) return;
  l_.errors_.push_back(std::move(e));
}

// refFile and refPointer go together: both null, or both naming the field that asked for the file.
// A file that cannot be read is blamed on that field; a file that was read but does not parse is
// blamed on itself.
bool ContentLoader::Builder::ReadJsonAt(const std::string& file, json* out, const std::string* refFile,
                                        const std::string* refPointer, bool* unreadable) {
  *unreadable = true;
  const std::string full = l_.root_.empty() ? file : l_.root_ + "/" + file;
  std::string text, reason;
  const FileRead read = ReadRegularFile(full, content::kMaxFileBytes, &text, &reason);
  if (read != FileRead::Good) {
    const std::string why = read == FileRead::Missing ? "there is none" : reason;
    if (refFile)
      Error(*refFile, *refPointer,
            "expected a regular file of at most " + ByteBoundText(content::kMaxFileBytes) +
                " under the content root; '" + file + "': " + why);
    else
      Error(file, "/",
            "expected a regular file of at most " + ByteBoundText(content::kMaxFileBytes) + "; '" + full +
                "': " + why);
    return false;
  }
  *unreadable = false;
  std::string tooDeepAt;
  if (content::ParseDocument(text, out, &tooDeepAt)) return true;
  if (!tooDeepAt.empty()) {
    Error(file, tooDeepAt,
          "expected at most " + std::to_string(content::kMaxNesting) +
              " levels of nested arrays and objects; the file nests deeper here");
    return false;
  }
  Error(file, "/",
        IsMessagePack(text) ? "expected a whole MessagePack document" : "expected valid JSON; " + ParseProblem(text));
  return false;
}

// The result points into doc, so doc must outlive it. An unknown key is recorded but does not stop
// the build; a missing or wrong "objects" returns null. single asks for exactly one root, as
// prefab and level files have.
const json* ContentLoader::Builder::ObjectsOf(const json& doc, const std::string& file, bool single) {
  if (!doc.is_object()) {
    Error(file, "/", "expected an object {\"objects\": [...]}, got " + Shown(doc));
    return nullptr;
  }
  for (const auto& [key, value] : doc.items())
    if (key != "objects")
      Error(file, PointerTo("", key), "unknown key '" + key + "' (a file holds only \"objects\")");
  const auto it = doc.find("objects");
  if (it == doc.end() || !it->is_array()) {
    Error(file, "/objects", "expected an array of objects");
    return nullptr;
  }
  if (single && it->size() != 1) {
    Error(file, "/objects",
          "expected exactly one root object in a prefab or level file, got " + std::to_string(it->size()));
    return nullptr;
  }
  return &*it;
}

// Only records errors. The object is still built, so its other mistakes are reported in the same
// run.
void ContentLoader::Builder::CheckKeys(const json& j, const std::string& ptr, const FileCtx& ctx,
                                       const std::vector<std::string>& allowed, const char* what) {
  for (const auto& [key, value] : j.items())
    if (!Contains(allowed, key))
      Error(ctx.file, PointerTo(ptr, key),
            "unknown key '" + key + "' (" + what + " takes: " + content::JoinNames(allowed, allowed.size()) +
                ")");
}

// ---------------------------------------------------------------- files

bool ContentLoader::Builder::LoadScene(const std::string& file) {
  TARE_ASSERT(!l_.buildingScene_, "LoadScene does not nest");
  const size_t errorsBefore = l_.errors_.size(), templatesBefore = l_.templates_.size();
  std::string why;
  if (!InsideRoot(file, &why)) {
    Error(file, "/", "expected a path inside the content root; " + why);
    return false;
  }
  json doc;
  bool unreadable = false;
  if (!ReadJsonAt(file, &doc, nullptr, nullptr, &unreadable)) return false;
  const json* objects = ObjectsOf(doc, file, false);
  if (!objects) return false;

  // Everything is built inactive; prefab copies are made under an inactive
  // staging parent, so no hook runs before every reference is resolved.
  FileCtx ctx{file, false, {}, {}};
  // While this is set, templates put their scene paths into deferred_ instead of resolving them,
  // because the objects they name may not have been built yet.
  l_.buildingScene_ = true;
  l_.staging_ = &world_.CreateObject("(loading)");
  l_.staging_->SetActive(false);
  // Kept in step with ctx.roots: both grow only when an object was built, so index i means the
  // same root in each even if an entry of the file failed.
  std::vector<bool> authored;
  for (size_t i = 0; i < objects->size(); ++i) {
    bool active = true;
    if (Object* o = BuildObject((*objects)[i], PointerTo("/objects", i), nullptr, ctx, &active)) {
      ctx.roots.push_back(o);
      authored.push_back(active);
    }
  }
  l_.buildingScene_ = false;
  // Comes after buildingScene_ is cleared and the scene's objects exist, so the paths that
  // templates left waiting can now be found.
  ResolveDeferred();
  ResolveRefs(ctx);
  ResolveDeferred();
  // The prefab copies were moved from staging to their own parents in BuildInstance, so discarding
  // it does not take them along.
  world_.Discard(*l_.staging_);
  l_.staging_ = nullptr;

  if (l_.errors_.size() > errorsBefore) {
    // Templates that were cached before this call stay; those loaded during it go together with
    // the roots.
    for (Object* r : ctx.roots) world_.Discard(*r);
    DiscardTemplatesFrom(templatesBefore);
    return false;
  }
  for (size_t i = 0; i < ctx.roots.size(); ++i) ctx.roots[i]->SetActive(authored[i]);
  return true;
}

// The checks run from cheap to costly: path, cache, earlier failure, cycle, and only then the
// disk. Returns the cached root if there is one, so several references to one file share one
// template.
Object* ContentLoader::Builder::LoadTemplate(const std::string& file, const std::string* refFile,
                                             const std::string* refPointer) {
  const std::string& whereFile = refFile ? *refFile : file;
  const std::string wherePointer = refFile ? *refPointer : "/";
  std::string why;
  if (!InsideRoot(file, &why)) {
    Error(whereFile, wherePointer, "expected a path inside the content root; " + why);
    return nullptr;
  }
  for (auto& [name, root] : l_.templates_)
    if (name == file) return root;
  if (Contains(l_.failed_, file)) return nullptr;
  // Catches files that contain each other through "prefab". If a.json holds b.json and b.json
  // holds a.json, loading_ is a.json, b.json when a.json comes up again, and the message reads
  // "a.json -> b.json -> a.json".
  if (Contains(l_.loading_, file) || l_.loading_.size() >= content::kMaxTemplateChain) {
    std::string chain;
    for (const std::string& f : l_.loading_) chain += f + " -> ";
    Error(whereFile, wherePointer,
          Contains(l_.loading_, file)
              ? "expected a template that does not contain itself: " + chain + file
              : "expected templates nested at most " + std::to_string(content::kMaxTemplateChain) +
                    " files deep: " + chain + file);
    return nullptr;
  }
  json doc;
  bool unreadable = false;
  const json* objects = nullptr;
  if (ReadJsonAt(file, &doc, refFile, refPointer, &unreadable)) objects = ObjectsOf(doc, file, true);
  if (!objects) {
    // A file that could be read but not used is not tried again. One that could not be read is
    // left out of failed_, so each place that names it gets an error of its own.
    if (!unreadable) l_.failed_.push_back(file);
    return nullptr;
  }

  const size_t errorsBefore = l_.errors_.size(), templatesBefore = l_.templates_.size();
  FileCtx ctx{file, true, {}, {}};
  l_.loading_.push_back(file);
  Object* root = BuildObject((*objects)[0], "/objects/0", nullptr, ctx, nullptr);
  l_.loading_.pop_back();
  if (root) {
    // Cached before its references resolve, so templates it names may name it back.
    ctx.roots.push_back(root);
    l_.templates_.emplace_back(file, root);
    // Records by the root's id which file the template came from. The entry must be erased when
    // the template is discarded, as DiscardTemplatesFrom and DiscardTemplate do.
    content::TemplateFiles(world_)[content::TemplateKey(root->id())] = file;
    ResolveRefs(ctx);
  }
  if (l_.errors_.size() == errorsBefore) return root;
  // Also drops the templates first loaded on behalf of this one. They are not marked as failed, so
  // a later reference can load them again.
  DiscardTemplatesFrom(templatesBefore);
  l_.failed_.push_back(file);
  return nullptr;
}

// Builds from a document already in memory; name stands in for the file in errors and is not
// checked as a path. The root does not stay in the cache, so the caller keeps it and gives it back
// through DiscardTemplate.
Object* ContentLoader::Builder::BuildTemplate(const std::string& name, const json& doc) {
  const json* objects = ObjectsOf(doc, name, true);
  if (!objects) return nullptr;
  const size_t errorsBefore = l_.errors_.size(), templatesBefore = l_.templates_.size();
  FileCtx ctx{name, true, {}, {}};
  Object* root = BuildObject((*objects)[0], "/objects/0", nullptr, ctx, nullptr);
  if (root) {
    ctx.roots.push_back(root);
    // Cached just while the references resolve, so that "@" followed by this name finds the root.
    // It is removed by pointer afterwards, since resolving may have added other templates behind
    // it.
    l_.templates_.emplace_back(name, root);
    content::TemplateFiles(world_)[content::TemplateKey(root->id())] = name;
    ResolveRefs(ctx);
  }
  if (l_.errors_.size() != errorsBefore) {
    DiscardTemplatesFrom(templatesBefore);
    return nullptr;
  }
  // Never found again by name: the next document of that name is built anew.
  l_.templates_.erase(std::remove_if(l_.templates_.begin(), l_.templates_.end(),
                                     [root](const auto& t) { return t.second == root; }),
                      l_.templates_.end());
  return root;
}

void ContentLoader::Builder::DiscardTemplatesFrom(size_t first) {
  // Goes from the newest back, and takes the id for the file table before the root is discarded.
  while (l_.templates_.size() > first) {
    Object* root = l_.templates_.back().second;
    l_.templates_.pop_back();
    content::TemplateFiles(world_).erase(content::TemplateKey(root->id()));
    world_.Discard(*root);
  }
}

// ---------------------------------------------------------------- objects

Object* ContentLoader::Builder::BuildObject(const json& j, const std::string& ptr, Object* parent,
                                            FileCtx& ctx, bool* rootActive) {
  if (!j.is_object()) {
    Error(ctx.file, ptr, "expected an object, got " + Shown(j));
    return nullptr;
  }
  // The key alone decides, whatever its value; BuildInstance reports a "prefab" that is not a
  // string.
  if (j.contains("prefab")) return BuildInstance(j, ptr, parent, ctx, rootActive);
  CheckKeys(j, ptr, ctx, kObjectKeys, "an object");
  // Also the name an object keeps when "name" is of the wrong type; the error is recorded and
  // building goes on.
  std::string name = "Object";
  if (const auto it = j.find("name"); it != j.end()) {
    if (it->is_string())
      name = it->get<std::string>();
    else
      Error(ctx.file, PointerTo(ptr, "name"), "expected a string, got " + Shown(*it));
  }
  Object& o = ctx.isTemplate ? world_.CreateTemplate(name, parent) : world_.CreateObject(name, parent);
  if (!parent && !ctx.isTemplate) o.SetActive(false);  // a new scene root starts active
  ApplyObject(o, j, ptr, ctx);
  ApplyActive(o, j, ptr, ctx, true, rootActive);
  return &o;
}

Object* ContentLoader::Builder::BuildInstance(const json& j, const std::string& ptr, Object* parent,
                                              FileCtx& ctx, bool* rootActive) {
  CheckKeys(j, ptr, ctx, kInstanceKeys, "a prefab instance");
  const std::string prefabPtr = PointerTo(ptr, "prefab");
  const json& prefab = j["prefab"];
  if (!prefab.is_string()) {
    Error(ctx.file, prefabPtr, "expected a prefab file path (a string), got " + Shown(prefab));
    return nullptr;
  }
  Object* source = LoadTemplate(prefab.get<std::string>(), &ctx.file, &prefabPtr);
  if (!source) return nullptr;
  Object* instance = nullptr;
  // A copy inside a template stays a template and can go straight under its parent. A copy for a
  // scene is made under the inactive staging object, and a root is switched off before it leaves
  // it.
  if (ctx.isTemplate) {
    instance = &world_.InstantiateTemplate(*source, parent);
  } else {
    instance = &world_.Instantiate(*source, l_.staging_);
    if (!parent) instance->SetActive(false);
    instance->SetParent(parent, false);
  }
  // Must come before ApplyObject and ApplyOverrides. They may add components and children, which
  // would upset the pairing by index, and they drop waiting requests of reassigned fields, which
  // must exist by then.
  CopyDeferred(*source, *instance);
  if (const auto it = j.find("name"); it != j.end()) {
    if (it->is_string())
      instance->name = it->get<std::string>();
    else
      Error(ctx.file, PointerTo(ptr, "name"), "expected a string, got " + Shown(*it));
  }
  ApplyObject(*instance, j, ptr, ctx);
  // Runs after ApplyObject, so an override can also reach the components and children that this
  // instance adds to the prefab.
  if (const auto it = j.find("override"); it != j.end())
    ApplyOverrides(*instance, *it, PointerTo(ptr, "override"), ctx);
  // Without an "active" key the instance takes the prefab root's own flag. It is read from source
  // because a root copy has been switched off above.
  ApplyActive(*instance, j, ptr, ctx, source->activeSelf(), rootActive);
  return instance;
}

// Serves new objects and prefab copies alike. Absent keys leave the current value, so a copy keeps
// the prefab's tag, layer and pose, while "components" and "children" add to what is there. A bad
// value is recorded and the other keys are still applied.
void ContentLoader::Builder::ApplyObject(Object& o, const json& j, const std::string& ptr, FileCtx& ctx) {
  if (const auto it = j.find("tag"); it != j.end()) {
    if (it->is_string())
      o.tag = it->get<std::string>();
    else
      Error(ctx.file, PointerTo(ptr, "tag"), "expected a string, got " + Shown(*it));
  }
  if (const auto it = j.find("layer"); it != j.end()) {
    // A number written as 3.0 is refused, as it is not an integer in JSON terms. An unsigned value
    // too large for int64_t turns negative in the conversion and fails the lower bound.
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
      o.layer = it->get<int>();
    else
      Error(ctx.file, PointerTo(ptr, "layer"), "expected a layer, an integer 0..31, got " + Shown(*it));
  }
  ApplyPose(o, j, ptr, ctx);
  if (const auto it = j.find("components"); it != j.end()) {
    const std::string cptr = PointerTo(ptr, "components");
    if (!it->is_array()) Error(ctx.file, cptr, "expected an array of components, got " + Shown(*it));
    // The loop tests the type as well, because a JSON object or string also reports a size and
    // must not be walked as a list.
    for (size_t i = 0; it->is_array() && i < it->size(); ++i)
      AddComponent(o, (*it)[i], PointerTo(cptr, i), ctx);
  }
  if (const auto it = j.find("children"); it != j.end()) {
    const std::string cptr = PointerTo(ptr, "children");
    if (!it->is_array()) Error(ctx.file, cptr, "expected an array of objects, got " + Shown(*it));
    for (size_t i = 0; it->is_array() && i < it->size(); ++i)
      BuildObject((*it)[i], PointerTo(cptr, i), &o, ctx, nullptr);
  }
}

void ContentLoader::Builder::ApplyPose(Object& o, const json& j, const std::string& ptr, const FileCtx& ctx) {
  Vec3 v;
  if (const auto it = j.find("position"); it != j.end()) {
    // ReadVec is given the address of x and a count of 3, so this relies on the three floats of
    // Vec3 lying one after the other. v is shared by the three keys and used only after a
    // successful read.
    if (content::ReadVec(*it, 3, &v.x))
      o.transform().SetLocalPosition(v);
    else
      Error(ctx.file, PointerTo(ptr, "position"), "expected an array of 3 numbers, got " + Shown(*it));
  }
  if (const auto it = j.find("rotation"); it != j.end()) {
    if (content::ReadVec(*it, 3, &v.x))
      o.transform().SetLocalEulerAngles(v);
    else
      Error(ctx.file, PointerTo(ptr, "rotation"),
            "expected an array of 3 numbers (Euler degrees), got " + Shown(*it));
  }
  if (const auto it = j.find("scale"); it != j.end()) {
    if (it->is_number())
      o.transform().SetLocalScale(Vec3(it->get<float>()));
    else if (content::ReadVec(*it, 3, &v.x))
      o.transform().SetLocalScale(v);
    else
      Error(ctx.file, PointerTo(ptr, "scale"),
            "expected a number or an array of 3 numbers, got " + Shown(*it));
  }
}

// A scene root keeps its flag off until the whole file is resolved; the
// authored value goes back to the caller. Elsewhere no hook can run yet.
void ContentLoader::Builder::ApplyActive(Object& o, const json& j, const std::string& ptr, const FileCtx& ctx,
                                         bool fallback, bool* rootActive) {
  // The fallback is true for a plain object and the prefab's flag for an instance. It also stands
  // when "active" is not a boolean.
  bool active = fallback;
  if (const auto it = j.find("active"); it != j.end()) {
    if (it->is_boolean())
      active = it->get<bool>();
    else
      Error(ctx.file, PointerTo(ptr, "active"), "expected true or false, got " + Shown(*it));
  }
  if (rootActive && !ctx.isTemplate)
    *rootActive = active;
  else
    o.SetActive(active);
}

void ContentLoader::Builder::AddComponent(Object& o, const json& j, const std::string& ptr, FileCtx& ctx) {
  if (!j.is_object()) {
    Error(ctx.file, ptr, "expected a component {\"type\": \"ClassName\", ...}, got " + Shown(j));
    return;
  }
  const auto type = j.find("type");
  if (type == j.end() || !type->is_string()) {
    Error(ctx.file, PointerTo(ptr, "type"), "expected a component type name (a string)");
    return;
  }
  const std::string name = type->get<std::string>();
  std::unique_ptr<Component> c = l_.registry_.Create(name);
  if (!c) {
    Error(ctx.file, PointerTo(ptr, "type"),
          "unknown component type '" + name + "' (known: " + KnownTypes(l_.registry_, name) + ")");
    return;
  }
  // The component joins the object first, so that ApplyFields works on the instance that stays and
  // can queue references to it.
  ApplyFields(o.AddComponent(std::move(c)), j, ptr, ctx);
}

// Used for new components and for overrides. Plain values are written at once; references come
// back as requests and join ctx.refs with the file and pointer needed for a later error.
void ContentLoader::Builder::ApplyFields(Component& c, const json& fields, const std::string& ptr,
                                         FileCtx& ctx) {
  // Clears the paths this component inherited from its template before new ones are queued;
  // otherwise the old path would still be resolved for a field that was given another value.
  DropDeferred(c, fields);
  if (const auto en = fields.find("enabled"); en != fields.end()) {
    if (en->is_boolean())
      c.SetEnabled(en->get<bool>());  // the object is still inactive: no hook runs
    else
      Error(ctx.file, PointerTo(ptr, "enabled"), "expected true or false, got " + Shown(*en));
  }
  std::vector<content::RefRequest> refs;
  std::vector<content::FieldError> errors;
  content::AssignFields(c, fields, ptr, &refs, &errors);
  for (const auto& e : errors) Error(ctx.file, e.pointer, e.message);
  for (auto& r : refs)
    ctx.refs.push_back({ComponentRef(&c), std::move(r.loc), std::move(r.path), ctx.file, r.pointer});
}

void ContentLoader::Builder::ApplyOverrides(Object& instance, const json& overrides, const std::string& ptr,
                                            FileCtx& ctx) {
  if (!overrides.is_object()) {
    Error(ctx.file, ptr,
          "expected an object {\"Child/Path\": {\"Type\": {field: value}}}, got " + Shown(overrides));
    return;
  }
  for (const auto& [path, byType] : overrides.items()) {
    const std::string optr = PointerTo(ptr, path);
    // The instance itself is "" or "."; other paths start among its children, so "Arm/Hand" means
    // the child "Hand" of its child "Arm".
    Object* target = path.empty() || path == "." ? &instance : WalkPath(instance.children(), path);
    if (!target) {
      Error(ctx.file, optr, "expected a path to an object of the prefab instance; '" + path + "' names none");
      continue;
    }
    if (!byType.is_object()) {
      Error(ctx.file, optr, "expected an object {\"Type\": {field: value}}, got " + Shown(byType));
      continue;
    }
    for (const auto& [type, fields] : byType.items()) {
      const std::string tptr = PointerTo(optr, type);
      Component* c = nullptr;
      // With several components of one type, the override goes to the first.
      for (auto& own : target->components())
        if (own->TypeName() == type) {
          c = own.get();
          break;
        }
      if (!c)
        Error(ctx.file, tptr,
              "expected a component type of '" + path + "' (it has " + TypeNames(*target) + "), got '" +
                  type + "'");
      else if (!fields.is_object())
        Error(ctx.file, tptr, "expected an object of field values, got " + Shown(fields));
      else
        ApplyFields(*c, fields, tptr, ctx);
    }
  }
}

// ---------------------------------------------------------------- references

void ContentLoader::Builder::ResolveRefs(FileCtx& ctx) {
  for (const Pending& p : ctx.refs) {
    // A template's scene paths wait while the scene is still being built.
    if (ctx.isTemplate && l_.buildingScene_ && !p.path.empty() && p.path[0] == '/')
      l_.deferred_.push_back(p);
    else
      ResolveOne(p, &ctx);
  }
  ctx.refs.clear();
}

void ContentLoader::Builder::ResolveDeferred() {
  std::vector<Pending> batch;
  // Swapped out first, so the batch being walked cannot change if resolving adds to deferred_.
  batch.swap(l_.deferred_);
  // No file context is needed, because only paths that start with '/' are ever deferred.
  for (const Pending& p : batch) ResolveOne(p, nullptr);
}

// The first character picks the search: "@door.json" loads a template, "/Hall/Door" is looked up
// in the world as "Hall/Door", and anything else is relative to the file in ctx.
void ContentLoader::Builder::ResolveOne(const Pending& p, const FileCtx* ctx) {
  Component* c = p.component.getBase();
  FieldInfo f;
  // A request whose component is gone, or whose field can no longer be located, is dropped without
  // an error.
  if (!c || !content::LocateField(*c, p.loc, &f)) return;
  const std::string wanted = f.kind == FieldKind::ObjRef
                                 ? std::string("a path to an object")
                                 : std::string("a path to an object with a ") + f.refType + " component";
  Object* target = nullptr;
  if (!p.path.empty() && p.path[0] == '@') {
    target = LoadTemplate(p.path.substr(1), &p.file, &p.pointer);
    if (!target) return;  // the template's own errors say why
  } else if (!p.path.empty() && p.path[0] == '/') {
    target = world_.FindByPath(std::string_view(p.path).substr(1));
    if (!target)
      return Error(p.file, p.pointer, "expected " + wanted + " of the scene; '" + p.path + "' names none");
  } else {
    target = ctx ? FindRelative(*ctx, p.path) : nullptr;
    if (!target)
      return Error(p.file, p.pointer, "expected " + wanted + " in this file; '" + p.path + "' names none");
  }
  if (f.kind == FieldKind::ObjRef) {
    *static_cast<ObjRef*>(f.ptr) = ObjRef(target);
    return;
  }
  // A component field needs more than the object: the object must carry a component of the field's
  // type, and the reference is then set to that component.
  Component* found = f.findOn(*target);
  if (!found)
    return Error(p.file, p.pointer, "expected " + wanted + "; '" + p.path + "' has " + TypeNames(*target));
  *static_cast<ComponentRef*>(f.ptr) = ComponentRef(found);
}

// Relative to the file's roots: a template's single root is "" (or "."), and
// its children come first in a path; a scene's paths start among its roots.
Object* ContentLoader::Builder::FindRelative(const FileCtx& ctx, const std::string& path) const {
  // The empty path names the root only if there is exactly one; in a scene with several roots it
  // finds nothing, and the caller reports it.
  if (path.empty() || path == ".") return ctx.roots.size() == 1 ? ctx.roots[0] : nullptr;
  if (ctx.isTemplate) return ctx.roots.empty() ? nullptr : WalkPath(ctx.roots[0]->children(), path);
  return WalkPath(ctx.roots, path);
}

// A copy of a template whose scene paths still wait gets its own requests.
void ContentLoader::Builder::CopyDeferred(const Object& source, const Object& copy) {
  if (l_.deferred_.empty()) return;
  std::unordered_map<const Component*, Component*> map;
  std::function<void(const Object&, const Object&)> pair = [&](const Object& s, const Object& c) {
    for (size_t i = 0; i < s.components().size(); ++i) map[s.components()[i].get()] = c.components()[i].get();
    for (size_t i = 0; i < s.childCount(); ++i) pair(*s.child(i), *c.child(i));
  };
  pair(source, copy);
  // The count is fixed before the loop because the loop appends; the requests added for the copy
  // are not visited again.
  const size_t n = l_.deferred_.size();
  for (size_t i = 0; i < n; ++i) {
    const auto it = map.find(l_.deferred_[i].component.getBase());
    if (it == map.end()) continue;
    // Copied by value before push_back, which may move the list's storage and leave a reference
    // into it dangling.
    Pending p = l_.deferred_[i];
    p.component = ComponentRef(it->second);
    l_.deferred_.push_back(std::move(p));
  }
}

// A field assigned again (an override) no longer waits for its old path.
void ContentLoader::Builder::DropDeferred(const Component& c, const json& fields) {
  auto& d = l_.deferred_;
  d.erase(std::remove_if(
              d.begin(), d.end(),
              [&](const Pending& p) { return p.component.getBase() == &c && fields.contains(p.loc.name); }),
          d.end());
}

// ---------------------------------------------------------------- loader

namespace {

// Which loader ContentLoader::Of names for a world.
struct LiveContentLoader : WorldExtension {
  // Null when no loader is registered for the world.
  ContentLoader* loader = nullptr;
};

}  // namespace

ContentLoader::ContentLoader(World& world, const ComponentRegistry& registry, std::string contentRoot)
    : world_(world), registry_(registry), root_(std::move(contentRoot)) {
  // The loader made last for a world is the one that Of returns.
  world_.Extension<LiveContentLoader>().loader = this;
}

ContentLoader::~ContentLoader() {
  auto& live = world_.Extension<LiveContentLoader>();
  // Clears the entry only if it is still this loader's: if a second loader has been made for the
  // world since, destroying the first leaves the second in place. The world must outlive its
  // loaders, as it is used here.
  if (live.loader == this) live.loader = nullptr;
}

ContentLoader* ContentLoader::Of(World& world) {
  return world.Extension<LiveContentLoader>().loader;
}

Object* ContentLoader::BuildTemplate(const std::string& name, const nlohmann::json& doc) {
  return Builder(*this).BuildTemplate(name, doc);
}

// For roots from BuildTemplate. templates_ is not touched, so a root that LoadTemplate has cached
// must not be passed: the cache would go on handing it out.
void ContentLoader::DiscardTemplate(Object& root) {
  content::TemplateFiles(world_).erase(content::TemplateKey(root.id()));
  world_.Discard(root);
}

bool ContentLoader::LoadScene(const std::string& file) {
  return Builder(*this).LoadScene(file);
}

Object* ContentLoader::LoadTemplate(const std::string& file) {
  // With no referring field, errors about the path or the reading are filed under the template
  // itself at "/".
  return Builder(*this).LoadTemplate(file, nullptr, nullptr);
}

bool ContentLoader::ReadJson(const std::string& file, nlohmann::json* out) {
  std::string why;
  // Checked here because ReadJsonAt joins the path to the root without testing it; LoadScene and
  // LoadTemplate make the same check before they call it. The document may have any shape, as
  // ObjectsOf is not applied.
  if (!InsideRoot(file, &why)) {
    errors_.push_back({file, "/", "expected a path inside the content root; " + why});
    return false;
  }
  bool unreadable = false;
  return Builder(*this).ReadJsonAt(file, out, nullptr, nullptr, &unreadable);
}

}  // namespace tare
