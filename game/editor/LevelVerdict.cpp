/*
 * Judges a draft by building it as a level and searching its moves. JudgeDraft goes from cheap
 * checks to dear ones: the code's bounds, the catalogue, the build, overlaps at rest, the sum of
 * every prop and last the search. The first refusal ends it, with a problem and a text for the
 * maker. A level once built stays in the verdict even when refused, so the verdict's owner has to
 * pass it to DiscardVerdictLevel before letting it go.
 */
#include "game/editor/LevelVerdict.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/physics/Physics.h"
#include "game/core/GameManager.h"
#include "game/core/Map.h"
#include "game/editor/DraftLevel.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Prop.h"
#include "game/play/Rules.h"
#include "game/solver/Explorer.h"
#include "game/solver/Sandbox.h"

namespace tare::editor {

namespace {

// Prefers a box whose trigger flag matches and falls back to the first box of either sort; null
// means the object has none.
BoxCollider* VerdictCollider(Object& o, bool trigger) {
  for (auto& c : o.components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get()); box && box->isTrigger == trigger) return box;
  for (auto& c : o.components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get())) return box;
  return nullptr;
}

// Null when there is no manager, scale or box; RestOverlap then compares the props with one
// another only.
BoxCollider* ScaleBox(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  ElectronicScale* scale = gm ? gm->electronicScale.get() : nullptr;
  return scale ? VerdictCollider(scale->object(), true) : nullptr;
}

// The props at rest touch neither one another nor the scale: an overlap
// that exists at rest never begins, so the move it stands for is lost.
std::string RestOverlap(World& world, Object& level) {
  std::vector<std::pair<std::string, OrientedBox>> boxes;
  for (Object* child : level.children())
    if (BoxCollider* box = VerdictCollider(*child, true)) boxes.push_back({child->name, WorldBox(*box)});
  // The scale must be added last: the message below knows it by its final index and leaves its
  // name unquoted.
  if (BoxCollider* scale = ScaleBox(world)) boxes.push_back({"the scale", WorldBox(*scale)});
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (Overlaps(boxes[i].second, boxes[j].second))
        return "'" + boxes[i].first + "' touches " + (j + 1 == boxes.size() && ScaleBox(world) ? "" : "'") +
               boxes[j].first + (j + 1 == boxes.size() && ScaleBox(world) ? "" : "'") +
               " at rest; expected them apart (move one to another place)";
  return "";
}

// Counts only active children on the pick layer that carry a Prop; other children still take part
// in the overlap check.
std::vector<Prop*> Weighable(Object& level) {
  std::vector<Prop*> out;
  for (Object* child : level.children())
    if (Prop* p = child->Get<Prop>(); p && child->layer == rules::kPickLayer && child->activeSelf())
      out.push_back(p);
  return out;
}

// Takes indexes into the graph's edges and joins them in order, as in "a->b, c->d".
std::string MovesText(const solver::Graph& g, const std::vector<int>& edges) {
  std::string out;
  for (int e : edges) {
    const solver::Edge& edge = g.edges[size_t(e)];
    out += (out.empty() ? "" : ", ") + edge.held + "->" + edge.partner;
  }
  return out;
}

// Returns false every time, so that a check can record its problem and leave in one statement.
bool Refuse(Verdict& v, Problem p, std::string detail) {
  v.problem = p;
  v.detail = std::move(detail);
  return false;
}

// Explores the moves, then tests the graph. The order decides which problem is shown: a weight
// below zero or an endless move refuses the level even if it can also be won.
bool JudgeSearch(Verdict& v, const Object& level, double fixedStep) {
  solver::Sandbox sandbox(fixedStep);
  solver::Explorer explorer(sandbox);
  solver::SearchOptions options;
  options.maxStates = kVerdictStates;
  const solver::Graph graph = explorer.Explore(level, options);
  if (!graph.error.empty()) return Refuse(v, Problem::DoesNotLoad, graph.error);
  // Set before the tests below, so a level refused by one of them still carries its analysis.
  v.searched = true;
  v.analysis = solver::Analysis::Of(graph);
  if (graph.belowZero.node >= 0)
    return Refuse(v, Problem::BelowZero,
                  "the weight of '" + graph.belowZero.prop + "' can fall to " +
                      std::to_string(graph.belowZero.weight) + " (" +
                      MovesText(graph, graph.PathTo(graph.belowZero.node)) + "); give it a higher min");
  if (graph.stuck >= 0)
    return Refuse(v, Problem::Stuck, "a move never ends (" + MovesText(graph, {graph.stuck}) + ")");
  // With no win found, a complete search proves there is none, while one cut off at kVerdictStates
  // leaves it open; hence two problems with different advice.
  if (!v.analysis.solvable)
    return v.analysis.complete
               ? Refuse(v, Problem::Unsolvable,
                        "no moves reach the target (all " + std::to_string(v.analysis.states) +
                            " reachable states tried); change the target or a weight")
               : Refuse(
                     v, Problem::OverBudget,
                     "no win within " + std::to_string(kVerdictStates) + " states; use fewer props or moves");
  // For each mechanic listed, looks for a win that does without it; an empty answer means none was
  // found, and the mechanic counts as needed. Scale is not tested.
  for (Mechanic m : v.analysis.mechanics) {
    if (m == Mechanic::Scale) continue;
    const std::vector<int> without = solver::Analysis::WinWithout(graph, m);
    if (!without.empty())
      return Refuse(v, Problem::MechanicUnused,
                    "[mechanic-needed] the shortest win uses '" + std::string(MechanicName(m)) +
                        "' but it is won without it (" + MovesText(graph, without) +
                        "); expected every win to need it");
  }
  return true;
}

bool JudgeBuilt(World& world, Verdict& v, Object& level, double fixedStep) {
  if (std::string overlap = RestOverlap(world, level); !overlap.empty())
    return Refuse(v, Problem::Overlap, overlap);
  const std::vector<Prop*> props = Weighable(level);
  if (props.empty()) return Refuse(v, Problem::NoPickable, "no prop can be put on the scale; add one");
  // If putting everything on the scale wins, the player has nothing to decide: props of 30 and 70
  // with a target of 100, for example. This is tested before the search, which costs far more.
  rules::ScaleSum all;
  for (const Prop* p : props) all.Add(p->weight);
  const Map* map = level.Get<Map>();
  // A level without a Map has no target to compare with, so this check is passed over.
  if (map && rules::Judge(all.total(), map->passLevelCondition) == rules::Verdict::Win)
    return Refuse(v, Problem::EveryPropWins,
                  "every prop on the scale makes the target; expected a target that asks for a choice");
  return JudgeSearch(v, level, fixedStep);
}

}  // namespace

const char* ProblemName(Problem p) {
  switch (p) {
    case Problem::None:
      return "none";
    case Problem::Code:
      return "code";
    case Problem::UnknownProp:
      return "unknown prop";
    case Problem::DoesNotLoad:
      return "does not load";
    case Problem::NoPickable:
      return "nothing to weigh";
    case Problem::Overlap:
      return "overlap";
    case Problem::EveryPropWins:
      return "every prop wins";
    case Problem::BelowZero:
      return "below zero";
    case Problem::Stuck:
      return "stuck";
    case Problem::Unsolvable:
      return "unsolvable";
    case Problem::OverBudget:
      return "over budget";
    case Problem::MechanicUnused:
      return "mechanic unused";
  }
  return "?";
}

// Gives short keys, not one for each problem: UnknownProp and DoesNotLoad share "unknown".
const char* ProblemKey(Problem p) {
  switch (p) {
    case Problem::None:
      return "fair";
    case Problem::Code:
      return "out";
    case Problem::UnknownProp:
      return "unknown";
    case Problem::DoesNotLoad:
      return "unknown";
    case Problem::NoPickable:
      return "nothing";
    case Problem::Overlap:
      return "overlap";
    case Problem::EveryPropWins:
      return "every";
    case Problem::BelowZero:
      return "below_zero";
    case Problem::Stuck:
      return "stuck";
    case Problem::Unsolvable:
      return "unsolvable";
    case Problem::OverBudget:
      return "budget";
    case Problem::MechanicUnused:
      return "mechanic";
  }
  return "unknown";
}

// Sorts the problems into a few messages for someone who opens a link. The code error counts only
// for Problem::Code: text that cannot be read is "link_damaged", while text that reads well but
// breaks a rule, such as CellTaken, is "link_invalid". The default takes EveryPropWins, BelowZero,
// Stuck and MechanicUnused.
const char* LinkMessageKey(Problem p, CodeError code) {
  switch (p) {
    case Problem::None:
      return "";
    case Problem::Code:
      if (code == CodeError::NewerVersion) return "link_newer";
      if (code == CodeError::Empty || code == CodeError::NotALevel || code == CodeError::BadBase64 ||
          code == CodeError::Damaged || code == CodeError::Truncated || code == CodeError::TrailingBytes ||
          code == CodeError::TooLong)
        return "link_damaged";
      return "link_invalid";
    case Problem::UnknownProp:
    case Problem::DoesNotLoad:
    case Problem::NoPickable:
    case Problem::Overlap:
      return "link_invalid";
    case Problem::Unsolvable:
    case Problem::OverBudget:
      return "link_unsolvable";
    default:
      return "link_unfair";
  }
}

Verdict JudgeDraft(World& world, const Draft& draft, const Catalogue& catalogue, double fixedStep) {
  Verdict v;
  // The code error is stored in the verdict as well, because LinkMessageKey needs it to choose its
  // message.
  if ((v.codeError = Validate(draft)) != CodeError::None) {
    Refuse(v, Problem::Code,
           std::string("the level breaks the link's bounds: ") + CodeErrorName(v.codeError));
    return v;
  }
  std::string error;
  // Round brackets matter: braces can make nlohmann::json wrap the value in an array of one, and
  // the null test below would then miss a failure.
  const nlohmann::json doc(DraftDocument(draft, catalogue, {}, &error));
  if (doc.is_null()) {
    Refuse(v, Problem::UnknownProp, error);
    return v;
  }
  ContentLoader* loader = ContentLoader::Of(world);
  if (!loader) {
    Refuse(v, Problem::DoesNotLoad, "no content loader lives for this world");
    return v;
  }
  // The loader's errors add up over its life. The count before the build shows whether the last
  // one belongs to this draft or to an earlier load.
  const size_t before = loader->errors().size();
  Object* level = loader->BuildTemplate("editor/draft.json", doc);
  if (!level) {
    Refuse(
        v, Problem::DoesNotLoad,
        loader->errors().size() > before ? loader->errors().back().ToString() : "the level does not build");
    return v;
  }
  // Stored before the judging, so that a refused level can still be shown and later freed.
  v.level = ObjRef(level);
  if (!JudgeBuilt(world, v, *level, fixedStep)) return v;
  // The shortest win is its recorded solution: the hint's first move and
  // what a saved content file carries.
  if (Map* map = level->Get<Map>()) {
    // Starts from a fresh array, so no earlier solution remains; each move is then added as a pair
    // of from and to.
    map->solution = nlohmann::json::array();
    for (const auto& [from, to] : v.analysis.shortest) map->solution.push_back({from, to});
  }
  return v;
}

// Can be called again or on a verdict without a level, since the reference is cleared each time.
// The problem, detail and analysis stay readable.
void DiscardVerdictLevel(World& world, Verdict& v) {
  if (Object* level = v.level.get())
    if (ContentLoader* loader = ContentLoader::Of(world)) loader->DiscardTemplate(*level);
  v.level = ObjRef();
}

}  // namespace tare::editor
