/*
 * Searches levels for solutions and renders the findings. SolveLevels pairs each target with its
 * analysis and any search error, and ReportText and ReportJson are two views of those same
 * results. They differ on failure: the text gives a level with an error a single line, while the
 * JSON adds the error to the usual fields.
 */
#include "tools/solver/SolverReport.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "game/core/Map.h"
#include "game/solver/Sandbox.h"

namespace tare {

namespace {

using nlohmann::json;

// A move whose two names are equal stands for taking the prop off the scale: {"a", "a"} reads "a
// off the scale", and {"a", "b"} reads "a->b".
std::string MoveText(const solver::NamedMove& m) {
  if (m.second == m.first) return m.first + " off the scale";
  return m.first + "->" + m.second;
}

// {"a", "b"} with ", " gives "a, b". An empty list gives an empty string, so callers that want
// "none" test for it themselves.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::vector<std::string> Names(const std::vector<Mechanic>& mechanics) {
  std::vector<std::string> out;
  for (Mechanic m : mechanics) out.push_back(MechanicName(m));
  return out;
}

// Fixes one decimal, so 12.34 reads "12.3"; std::to_string would print six.
std::string Figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

std::vector<std::string> ScenePaths(World& world) {
  std::vector<std::string> out;
  std::function<void(Object&)> walk = [&](Object& o) {
    out.push_back(o.Path());
    for (Object* c : o.children()) walk(*c);
  };
  // A root that carries a Map is a level and is left out with its whole subtree. Only roots are
  // tested.
  for (Object* r : world.roots())
    if (!r->Get<Map>()) walk(*r);
  return out;
}

std::vector<LevelResult> SolveLevels(World& world, const std::vector<SolveTarget>& targets) {
  std::vector<LevelResult> out;
  solver::SearchOptions options;
  options.maxStates = kSolveStates;
  // Taken once before the loop and shared by the searches, which relies on them leaving the scene
  // unchanged.
  options.reserved = ScenePaths(world);
  for (const SolveTarget& t : targets) {
    // A new sandbox and explorer per target, so no state carries over from one level to the next.
    // `t.level` is dereferenced below and must not be null.
    solver::Sandbox sandbox;
    solver::Explorer explorer(sandbox);
    const solver::Graph graph = explorer.Explore(*t.level, options);
    out.push_back({t, solver::Analysis::Of(graph), graph.error});
  }
  return out;
}

std::string ReportText(const std::vector<LevelResult>& results) {
  std::string out;
  for (const LevelResult& r : results) {
    const solver::LevelAnalysis& a = r.analysis;
    out += "level " + std::to_string(r.target.number) + " " + r.target.file + ": ";
    if (!r.error.empty()) {
      out += "not searched: " + r.error + "\n";
      continue;
    }
    // Reads, for example, "solvable in 3 moves (2 shortest)".
    out += a.solvable ? "solvable in " + std::to_string(a.shortest.size()) +
                            (a.shortest.size() == 1 ? " move (" : " moves (") +
                            std::to_string(a.shortestCount) + " shortest)"
                      : std::string("NOT solvable");
    // An incomplete search with no named limit is reported as having run out of states.
    out +=
        ", " + std::to_string(a.states) + " states" +
        (a.complete ? "" : " (budget reached: " + (a.limit.empty() ? std::string("states") : a.limit) + ")") +
        ", " + std::to_string(a.deadEnds) + " dead ends, difficulty " + Figure(a.difficulty) + "\n";
    // The remaining lines describe winning play, so an unsolvable level ends here.
    if (!a.solvable) continue;
    std::vector<std::string> moves;
    for (const solver::NamedMove& m : a.shortest) moves.push_back(MoveText(m));
    out += "  shortest: " + Join(moves, ", ") + "\n";
    out += "  interactions: " + (a.kinds.empty() ? std::string("none") : Join(a.kinds, ", ")) +
           "; every win needs: " + (a.needs.empty() ? std::string("none") : Join(a.needs, ", ")) +
           "; plain scale only: " + (a.plainOnly ? "yes" : "no") + "\n";
    out += "  mechanics: " + Join(Names(a.mechanics), ", ") + "; every win needs: " +
           (a.mechanicNeeds.empty() ? std::string("none") : Join(Names(a.mechanicNeeds), ", ")) + "\n";
    // Each trap is a move with its total in brackets, as in "a->b (12)".
    std::vector<std::string> traps;
    for (const solver::Temptation& t : a.temptations)
      traps.push_back(MoveText(t.move) + " (" + std::to_string(t.total) + ")");
    // deadEndShare is a fraction: 0.256 prints as "25.6 % of the states".
    out += "  shortest answers apart from move order: " + std::to_string(a.shortestEnds) +
           (a.shortestEnds == 1 ? " (unique)" : "") +
           "; herrings: " + (a.herrings.empty() ? std::string("none") : Join(a.herrings, ", ")) +
           "; dead ends: " + Figure(100.0 * a.deadEndShare()) + " % of the states\n";
    out += "  tempting overloads: " + (traps.empty() ? std::string("none") : Join(traps, ", ")) + "\n";
  }
  return out;
}

// Keys come out in alphabetical order, because nlohmann's default object is a sorted map; the
// order of the assignments has no effect.
json ReportJson(const std::vector<LevelResult>& results) {
  json levels = json::array();
  for (const LevelResult& r : results) {
    const solver::LevelAnalysis& a = r.analysis;
    json j = {{"number", r.target.number}, {"file", r.target.file}};
    // The key is present only on failure, so a reader can test for it before using the other
    // fields.
    if (!r.error.empty()) j["error"] = r.error;
    // Starting from json::array() makes an empty list print as [] and not null. It also makes
    // push_back add each pair as a two-item array; on an object the same call would insert a key
    // and its value.
    json moves = json::array();
    for (const solver::NamedMove& m : a.shortest) moves.push_back({m.first, m.second});
    json traps = json::array();
    for (const solver::Temptation& t : a.temptations)
      traps.push_back({{"move", {t.move.first, t.move.second}}, {"total", t.total}});
    // Falls back to 0 when there is no level object or it has no Map.
    j["target"] =
        r.target.level && r.target.level->Get<Map>() ? r.target.level->Get<Map>()->passLevelCondition : 0;
    j["solvable"] = a.solvable;
    j["complete"] = a.complete;
    // Unlike the text report, this passes an empty limit through as it is.
    if (!a.complete) j["limit"] = a.limit;
    j["interactions"] = a.kinds;
    j["needs"] = a.needs;
    j["mechanics"] = Names(a.mechanics);
    j["mechanicNeeds"] = Names(a.mechanicNeeds);
    j["shortestLength"] = a.shortest.size();
    j["shortest"] = moves;
    j["shortestCount"] = a.shortestCount;
    j["states"] = a.states;
    j["work"] = a.work;
    j["deadEnds"] = a.deadEnds;
    // Rounds to three decimals: 0.25678 becomes 257 / 1000 = 0.257.
    j["deadEndShare"] = std::round(a.deadEndShare() * 1000.0) / 1000.0;
    j["shortestEnds"] = a.shortestEnds;
    j["herrings"] = a.herrings;
    j["temptingOverloads"] = traps;
    j["plainOnly"] = a.plainOnly;
    j["difficulty"] = a.difficulty;
    levels.push_back(j);
  }
  return levels;
}

}  // namespace tare
