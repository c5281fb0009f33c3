#pragma once
// The content loader: JSON scene, prefab and level files into objects and
// component fields, through each component's one Declare() list.
//
// File shapes (see docs/architecture.md for the full reference):
//   scene / level / prefab:  {"objects": [ OBJECT, ... ]}   (a prefab or level
//                            file holds exactly one root object)
//   OBJECT: {"name": "...", "tag": "...", "layer": 6, "active": true,
//            "position": [x,y,z], "rotation": [x,y,z] (Euler degrees),
//            "scale": [x,y,z] | s, "components": [ COMPONENT, ... ],
//            "children": [ OBJECT, ... ]}
//        | {"prefab": "prefabs/water.json", "name": ..., "position": ...,
//           "override": {"Child/Path": {"Type": {field: value}}}, ...}
//   COMPONENT: {"type": "ClassName", field: value, ...}
// References are object paths relative to the file's root ("Badge/Text"),
// or, from a level or prefab, "/Path" for an object of the scene. A field
// holding a template (a level or prefab file) is written "@levels/x.json".
// Unknown fields and types, wrong types and unresolved references are errors
// that name the file, the JSON path and what was expected.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

struct ContentError {
  std::string file;     // relative to the content root
  std::string path;     // JSON pointer, "/objects/3/components/0/weight"
  std::string message;  // what was expected
  std::string ToString() const { return file + ":" + path + ": " + message; }
};

class ContentLoader {
 public:
  ContentLoader(World& world, const ComponentRegistry& registry, std::string contentRoot);
  ~ContentLoader();
  ContentLoader(const ContentLoader&) = delete;
  ContentLoader& operator=(const ContentLoader&) = delete;

  // Loads a scene file into the world's roots. The objects are created
  // inactive-safe: they become active (OnCreate, OnEnable) only after every
  // reference is resolved. Returns false when anything failed; errors() says
  // what. Nothing is added to the world on failure.
  bool LoadScene(const std::string& file);
  // Loads (once) and returns a template root, or null on error. Its "/Path"
  // references resolve against the world's scene as it stands.
  Object* LoadTemplate(const std::string& file);
  // Builds a template from a document in memory, shaped as a level or prefab
  // file, for content the game makes as it runs (a level from a link or the
  // editor). `name` stands for its file in errors. Every call builds a new
  // template, never cached: free it with DiscardTemplate. Null on error.
  Object* BuildTemplate(const std::string& name, const nlohmann::json& doc);
  void DiscardTemplate(Object& root);
  // The loader that built this world's scene (the last one made for it that
  // still lives): null in a world no living loader has built.
  static ContentLoader* Of(World& world);

  // Every error since the loader was made (they accumulate across calls).
  const std::vector<ContentError>& errors() const { return errors_; }
  const std::string& root() const { return root_; }

  // Reads a JSON file without exceptions; on failure records an error.
  bool ReadJson(const std::string& file, nlohmann::json* out);

 private:
  struct Pending;
  class Builder;  // the .cpp's object, prefab and reference builder
  World& world_;
  const ComponentRegistry& registry_;
  std::string root_;
  std::vector<ContentError> errors_;
  std::vector<std::pair<std::string, Object*>> templates_;
  std::vector<std::string> loading_;  // cycle guard
  std::vector<std::string> failed_;   // templates whose own content is wrong
  // While a scene is built: "/Path" references of templates, which wait for
  // the whole scene, and follow each copy made of their template meanwhile.
  std::vector<Pending> deferred_;
  bool buildingScene_ = false;
  Object* staging_ = nullptr;  // inactive parent of prefab copies being built
};

// Writes a component's declared fields as JSON (driver `inspect`, tests).
nlohmann::json DumpFields(Component& c);

}  // namespace tare
