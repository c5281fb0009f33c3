/*
 * Writes a draft out as a level document. DraftDocument walks the props in draft order and makes
 * one child of each, numbering only the ones that can be picked up; that count then selects the
 * plate layout from PlateSlots. PropFields wires a prop only to partners that are in the same
 * draft. The child order matches the draft's prop order, so an index into one is an index into the
 * other.
 */
#include "game/editor/DraftLevel.h"

#include <algorithm>
#include <cmath>

namespace tare::editor {

namespace {

using DraftJson = nlohmann::ordered_json;

// Rounded to what the content's canonical form writes.
DraftJson DraftNumber(float v) {
  // Widening 4.66f to double gives about 4.65999985, which would show at ten digits; rounding to
  // thousandths in double gives 4.66.
  return std::round(double(v) * 1000.0) / 1000.0;
}

DraftJson DraftVec(float x, float y, float z) {
  return DraftJson::array({DraftNumber(x), DraftNumber(y), DraftNumber(z)});
}

bool InDraft(const Draft& d, const Catalogue& c, const std::string& name) {
  return std::any_of(d.props.begin(), d.props.end(), [&](const DraftProp& p) {
    const PropKind* k = c.Find(p.kind);
    return k && k->name == name;
  });
}

// Later writes win: the draft's id and weights come first, then the kind's own fields, then those
// for each partner present, in order of partner name. A partner missing from the draft adds
// nothing, so no field refers to an object the level lacks.
DraftJson PropFields(const PropKind& kind, const DraftProp& p, int id, const Draft& d, const Catalogue& c) {
  DraftJson fields = {
      {"id", id}, {"weight", p.weight}, {"minWeight", p.minWeight}, {"maxWeight", p.maxWeight}};
  for (const auto& [key, value] : kind.own.items()) fields[key] = DraftJson(value);
  for (const auto& [partner, wiring] : kind.partners)
    if (InDraft(d, c, partner))
      for (const auto& [key, value] : wiring.items()) fields[key] = DraftJson(value);
  return fields;
}

}  // namespace

std::vector<std::pair<float, float>> PlateSlots(size_t count) {
  switch (count) {
    case 0:
      return {};
    case 1:
      return {{10.f, 15.7f}};
    case 2:
      return {{9.55f, 15.7f}, {10.45f, 15.7f}};
    case 3:
      return {{9.5f, 15.3f}, {10.5f, 15.3f}, {10.f, 16.15f}};
    case 4:
      return {{9.5f, 15.3f}, {10.5f, 15.3f}, {9.5f, 16.15f}, {10.5f, 16.15f}};
    case 5:
      return {{9.55f, 16.17f}, {10.5f, 16.25f}, {10.5f, 15.3f}, {9.9f, 15.2f}, {9.35f, 15.15f}};
    default:
      break;
  }
  // The order matters, since a smaller count takes a prefix: six props fill two rows of three, and
  // the seventh goes between the rows at the left. Counts above ten still give ten slots.
  std::vector<std::pair<float, float>> all = {{9.4f, 15.2f}, {10.f, 15.2f},  {10.6f, 15.2f}, {9.4f, 16.2f},
                                              {10.f, 16.2f}, {10.6f, 16.2f}, {9.4f, 15.7f},  {10.6f, 15.7f},
                                              {10.f, 15.7f}, {10.f, 16.6f}};
  all.resize(std::min(count, all.size()));
  return all;
}

DraftJson DraftDocument(const Draft& d, const Catalogue& c,
                        const std::vector<std::pair<std::string, std::string>>& solution,
                        std::string* error) {
  DraftJson children = DraftJson::array();
  int pickable = 0;
  for (const DraftProp& p : d.props) {
    const PropKind* kind = c.Find(p.kind);
    if (!kind) {
      *error = "prop id " + std::to_string(p.kind) + " is not in the catalogue";
      // The null document is the failure signal; callers test it with is_null().
      return nullptr;
    }
    const CellPlace place = PlaceOfCell(p.cell);
    DraftJson child = {{"prefab", kind->prefab},
                       {"name", kind->name},
                       {"position", DraftVec(place.x, kDraftTableY, place.z)}};
    if (kind->fixed) {
      if (p.weight || p.minWeight || p.maxWeight) {
        *error = "'" + kind->name + "' is never weighed; expected no weight for it";
        return nullptr;
      }
    } else {
      // Ids run from 0 without gaps over the props that are not fixed: for a pickable, a fixed and
      // a pickable prop they are 0 and 1, and two plate slots are written. Counting the fixed one
      // would leave an id with no slot.
      child["override"] = {{"", {{kind->type, PropFields(*kind, p, pickable++, d, c)}}}};
    }
    children.push_back(std::move(child));
  }
  DraftJson pos = DraftJson::array(), rot = DraftJson::array();
  for (const auto& [x, z] : PlateSlots(size_t(pickable))) {
    pos.push_back(DraftVec(x, kDraftPlateY, z));
    rot.push_back(DraftJson::array({0, 0, 0}));
  }
  DraftJson moves = DraftJson::array();
  for (const auto& [from, to] : solution) moves.push_back(DraftJson::array({from, to}));
  DraftJson map = {{"type", "Map"},
                   {"passLevelCondition", d.target},
                   {"propsPos", pos},
                   {"propsRotate", rot},
                   {"solution", moves}};
  return {{"objects",
           DraftJson::array(
               {{{"name", "Level"}, {"components", DraftJson::array({map})}, {"children", children}}})}};
}

}  // namespace tare::editor
