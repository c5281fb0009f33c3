/*
 * Builds the list of prop kinds from a JSON document, entry by entry. Load reads the file and
 * hands it to FromJson, which lets ReadKind check each entry and then keeps it only if its id and
 * name are new. A bad entry costs only itself: its reason goes to the caller's error list, which
 * may be null, and the loop goes on.
 */
#include "game/editor/Catalogue.h"

#include "engine/content/Content.h"
#include "game/editor/LevelCode.h"

namespace tare::editor {

namespace {

using nlohmann::json;

// An absent key succeeds and leaves `*out` at its default, so a caller that needs the key tests
// for it first, as the id does. A number written as 5.0 fails, since it is not stored as an
// integer.
bool CatalogueInt(const json& j, const char* key, int32_t lo, int32_t hi, int32_t* out) {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) return false;
  *out = v.get<int32_t>();
  return true;
}

// One entry, or the reason it is left out.
std::string ReadKind(const json& j, PropKind* k) {
  if (!j.is_object()) return "expected an object";
  int32_t id = 0;
  if (!j.contains("id") || !CatalogueInt(j, "id", 1, 255, &id)) return "expected an \"id\" from 1 to 255";
  k->id = id;
  for (const char* key : {"name", "prefab"})
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
      return std::string("expected a text \"") + key + "\"";
  k->name = j["name"].get<std::string>();
  k->prefab = j["prefab"].get<std::string>();
  if (j.contains("fixed") && !j["fixed"].is_boolean()) return "expected \"fixed\" to be true or false";
  k->fixed = j.contains("fixed") && j["fixed"].get<bool>();
  // A fixed kind is complete here; a type, weights, own fields or partners in its entry are
  // neither checked nor kept.
  if (k->fixed) return "";
  if (!j.contains("type") || !j["type"].is_string())
    return "expected the text \"type\" of its Prop component";
  k->type = j["type"].get<std::string>();
  // Missing weights stay 0 and still take part in the order check: a weight of 100 without a
  // maxWeight fails, because 100 > 0.
  if (!CatalogueInt(j, "weight", 0, kMaxWeight, &k->weight) ||
      !CatalogueInt(j, "minWeight", 0, kMaxWeight, &k->minWeight) ||
      !CatalogueInt(j, "maxWeight", 0, kMaxWeight, &k->maxWeight) || k->minWeight > k->weight ||
      k->weight > k->maxWeight)
    return "expected 0 <= minWeight <= weight <= maxWeight <= " + std::to_string(kMaxWeight);
  if (j.contains("own")) k->own = j["own"];
  if (!k->own.is_object()) return "expected \"own\" to be an object of fields";
  if (j.contains("partners")) {
    if (!j["partners"].is_object()) return "expected \"partners\" to be an object";
    for (const auto& [name, fields] : j["partners"].items()) {
      if (!fields.is_object()) return "expected the fields for partner '" + name + "' as an object";
      k->partners[name] = fields;
    }
  }
  return "";
}

}  // namespace

Catalogue Catalogue::FromJson(const json& doc, std::vector<std::string>* errors) {
  Catalogue c;
  const auto problem = [&](const std::string& where, const std::string& what) {
    if (errors) errors->push_back(std::string(kFile) + ":" + where + ": " + what);
  };
  if (!doc.is_object() || !doc.contains("kinds") || !doc["kinds"].is_array()) {
    problem("/", "expected an object with an array \"kinds\"");
    return c;
  }
  if (doc.contains("address") && doc["address"].is_string()) c.address_ = doc["address"].get<std::string>();
  const json& kinds = doc["kinds"];
  for (size_t i = 0; i < kinds.size(); ++i) {
    PropKind k;
    // `k` may be half filled when a reason comes back, but it is then dropped. Of two entries with
    // the same id or name, the first is kept.
    const std::string why = ReadKind(kinds[i], &k);
    const std::string where = "/kinds/" + std::to_string(i);
    if (!why.empty())
      problem(where, why);
    else if (c.Find(k.id) || [&] {
               for (const PropKind& o : c.kinds_)
                 if (o.name == k.name) return true;
               return false;
             }())
      problem(where, "expected an id and a name no other kind has");
    else
      c.kinds_.push_back(std::move(k));
  }
  return c;
}

Catalogue Catalogue::Load(ContentLoader& loader, std::vector<std::string>* errors) {
  json doc;
  // The loader's error list may already hold entries from earlier reads, so only those added by
  // this read are passed on.
  const size_t before = loader.errors().size();
  if (!loader.ReadJson(kFile, &doc)) {
    if (errors)
      for (size_t i = before; i < loader.errors().size(); ++i)
        errors->push_back(loader.errors()[i].ToString());
    return {};
  }
  return FromJson(doc, errors);
}

// The pointer leads into this catalogue's own vector, so it must not outlive the catalogue.
const PropKind* Catalogue::Find(int id) const {
  for (const PropKind& k : kinds_)
    if (k.id == id) return &k;
  return nullptr;
}

}  // namespace tare::editor
