#pragma once
// The props a player-made level is built from (content/editor/catalogue.json),
// each under a short id that links carry: never reuse or renumber an id, only
// add new ones. A kind names its prefab, the class of its Prop component and
// the weights the editor starts it with; an interacting kind lists, per
// partner it answers, the fields that wire it to that partner (references to
// the partner by its name, the amounts of the interaction). A fixed kind is a
// partner that is never dragged (a burner, a salt pile): it has no weight.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare {
class ContentLoader;
}

namespace tare::editor {

struct PropKind {
  int id = 0;
  std::string name;    // its scene-object name, which the partners' dispatch tables name
  std::string prefab;  // "prefabs/x.json"
  std::string type;    // the class of its Prop component
  int32_t weight = 0, minWeight = 0, maxWeight = 0;
  bool fixed = false;
  nlohmann::json own = nlohmann::json::object();   // fields it always has
  std::map<std::string, nlohmann::json> partners;  // partner name -> fields
};

class Catalogue {
 public:
  static constexpr const char* kFile = "editor/catalogue.json";
  // Reads kFile through `loader`; a malformed entry is reported in `errors`
  // as "file:/json/pointer: what is wrong" and left out.
  static Catalogue Load(ContentLoader& loader, std::vector<std::string>* errors);
  static Catalogue FromJson(const nlohmann::json& doc, std::vector<std::string>* errors);

  const PropKind* Find(int id) const;
  const std::vector<PropKind>& kinds() const { return kinds_; }
  // The browser build's address, which a shared level's link points at.
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  std::vector<PropKind> kinds_;
};

}  // namespace tare::editor
