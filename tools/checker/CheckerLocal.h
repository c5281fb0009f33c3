#pragma once
// What the checker's rules share: the report, where things are written in a
// content file (object paths to JSON pointers), and walks over object trees.
// Only tools/checker includes this.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/play/Mechanic.h"
#include "game/play/Rules.h"
#include "game/solver/Graph.h"

namespace tare::checker {

// The physics layer the player picks props on (the rulebook's). A prop off it
// is a fixed partner (a burner, a fan, a puddle): tagged and carrying a Prop
// so that the contact protocol recognises it, but never dragged, so never on
// the scale.
inline constexpr int kPickLayer = rules::kPickLayer;

// One problem per line: "file:/json/pointer: what is wrong; what is expected".
class Report {
 public:
  explicit Report(std::vector<std::string>& out) : out_(out) {}
  void Add(const std::string& file, const std::string& pointer, const std::string& message) {
    out_.push_back(file + ":" + (pointer.empty() ? "/" : pointer) + ": " + message);
  }
  size_t count() const { return out_.size(); }

 private:
  std::vector<std::string>& out_;
};

// ---------------------------------------------------------------- where things are written

// A JSON pointer's escaping of one key ("~" and "/").
std::string Escape(const std::string& key);
// Path segments from below `root` down to `o` (root excluded); with a null
// root, from the world's scene roots. A sibling sharing an earlier sibling's
// name is written "Name#2", "Name#3" ...
std::vector<std::string> Segments(const Object& o, const Object* root);
std::string Join(const std::vector<std::string>& segments);

// A content file's JSON, for turning object paths into JSON pointers.
// Pointers are best-effort: they name the object, component or field as
// written in the file (a prefab instance's inner parts point at its "override").
class FileMap {
 public:
  FileMap(ContentLoader& loader, std::string file, bool singleRoot);
  const std::string& file() const { return file_; }

  // The object at `segments` (below the single root of a template file), or
  // the deepest written ancestor when the rest lies inside a prefab.
  std::string ObjectAt(const std::vector<std::string>& segments, const nlohmann::json** node = nullptr,
                       size_t* consumed = nullptr) const;
  // A component of the object at `segments`, by class name; inside a prefab
  // instance, its "override" entry.
  std::string ComponentAt(const std::vector<std::string>& segments, const std::string& type) const;
  std::string FieldAt(const std::vector<std::string>& segments, const std::string& type,
                      const std::string& field) const;
  // Whether the file itself writes the value at `pointer`.
  bool Writes(const std::string& pointer) const;

 private:
  std::string file_;
  bool single_;
  bool loaded_ = false;
  nlohmann::json doc_;
};

std::string Num(float v);
std::string VecText(Vec3 v);

// ---------------------------------------------------------------- tree helpers

void Walk(Object& o, const std::function<void(Object&)>& fn);
// Every object carrying a Prop under (and including) `root`, in tree order.
std::vector<Object*> PropObjects(Object& root);
// The props the player can pick up and put on the scale: those need a slot.
std::vector<Object*> Pickable(const std::vector<Object*>& props);
// The .json files of dir/rel, as "rel/name.json", sorted.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& rel);
// The scale's trigger, when the scene has one.
BoxCollider* ScaleTrigger(World& world);
// Whether a point lies over the footprint (x and z) of a box.
bool OverFootprint(const OrientedBox& box, Vec3 p);
// Shown when its tree is: active itself and under active parents up to `root`.
bool ActiveWithin(const Object& o, const Object& root);
BoxCollider* ColliderOf(Object& o);

// ---------------------------------------------------------------- the solver's rules

class DesignRules;

// Whether a level holds more props (hidden pieces included) than the checker
// proves a level with (kMaxLevelProps): such a level is refused unsearched.
bool TooManyProps(const Object& level);
size_t PropCount(const Object& level);

// The rules that play a level: its recorded solution replayed, and (when
// searched) every state it can reach, with the design rules that need the
// search (tools/checker/DesignRules.h). Levels come in play order.
class SolverRules {
 public:
  SolverRules(ContentLoader& loader, Report& report, DesignRules& design,
              std::vector<std::string> scenePaths);
  // `solutionNamed`: the recorded moves name objects of the level (else they
  // are not replayed: their rule has already said why). `pastIntroduction`:
  // the level is neither one of the list's first templates, played once, nor
  // marked as an introduction.
  void Level(const std::string& file, const Object& level, bool search, bool solutionNamed,
             bool pastIntroduction);

 private:
  ContentLoader& loader_;
  Report& report_;
  void NeededMechanics(const std::string& file, const std::string& root, const solver::Graph& graph,
                       const std::vector<Mechanic>& used);

  DesignRules& design_;
  std::vector<std::string> scenePaths_;
};

}  // namespace tare::checker
