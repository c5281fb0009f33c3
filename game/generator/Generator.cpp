#include "game/generator/Generator.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/core/Files.h"
#include "engine/time/Time.h"
#include "game/Game.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/generator/CanonicalJson.h"
#include "game/generator/ContentFiles.h"
#include "game/generator/Layout.h"
#include "game/generator/LevelFamilies.h"
#include "game/generator/Prng.h"
#include "game/generator/Variation.h"
#include "game/play/Prop.h"
#include "game/solver/Explorer.h"
#include "game/solver/LevelView.h"
#include "game/solver/Sandbox.h"

namespace tare::generator {

namespace {

using nlohmann::ordered_json;

constexpr const char* kGeneratorScene = "scene.json";
constexpr const char* kGeneratedName = "levels/generated.json";
// A search's budget, which bounds an attempt's time: a template, and each
// level made from it, is searched whole within it or not kept (the shipped
// levels take at most a few hundred states, one a few thousand).
constexpr size_t kGeneratorStates = 600;
// How often a level's recorded solution is the whole of its template's.
constexpr int kWholeSolutionPercent = 60;

struct Template {
  std::string file;
  ordered_json doc;
  std::vector<solver::NamedMove> solution;  // its recorded moves, without their waits
  std::vector<std::string> families;        // of the interactions its props offer one another
  int difficultyTenths = 0;                 // the solver's figure for the shipped level
  bool mirrorable = true;
};

void ForEachObject(Object& o, const std::function<void(Object&)>& fn) {
  fn(o);
  for (Object* c : o.children()) ForEachObject(*c, fn);
}

bool HasFlamethrower(Object& level) {
  bool found = false;
  ForEachObject(level, [&](Object& o) {
    for (const auto& c : o.components())
      if (std::string(c->TypeName()) == "Flamethrower") found = true;
  });
  return found;
}

// The interaction kinds the level's props offer one another (a partner of
// the name present in the level), in tree order.
std::vector<std::string> OfferedKinds(Object& level) {
  std::set<std::string> names;
  ForEachObject(level, [&](Object& o) { names.insert(o.name); });
  std::vector<std::string> kinds;
  ForEachObject(level, [&](Object& o) {
    const Prop* p = o.Get<Prop>();
    if (!p) return;
    for (const Interaction& e : p->Interactions())
      if (names.count(e.partner) &&
          std::find(kinds.begin(), kinds.end(), InteractionKindName(e.kind)) == kinds.end())
        kinds.push_back(InteractionKindName(e.kind));
  });
  return kinds;
}

std::vector<solver::NamedMove> RecordedMoves(const ordered_json& map) {
  std::vector<solver::NamedMove> moves;
  if (map.contains("solution") && map["solution"].is_array())
    for (const ordered_json& m : map["solution"])
      if (m.is_array() && m.size() >= 2 && m[0].is_string() && m[1].is_string())
        moves.emplace_back(m[0].get<std::string>(), m[1].get<std::string>());
  return moves;
}

// Every prop's weight within its bounds, as the game would otherwise clamp it with an error.
bool WeightsInBounds(Object& level) {
  bool ok = true;
  ForEachObject(level, [&](Object& o) {
    if (const Prop* p = o.Get<Prop>())
      if (p->minWeight > p->maxWeight || p->weight < p->minWeight || p->weight > p->maxWeight) ok = false;
  });
  return ok;
}

bool IsInteraction(const solver::NamedMove& m) {
  return m.second != "scale" && m.second != m.first;
}

bool HasInteraction(const std::vector<solver::NamedMove>& moves) {
  return std::any_of(moves.begin(), moves.end(), IsInteraction);
}

// How much of the template's recorded solution the level's is: the whole
// of it most often, else one of its beginnings that ends with a drop on the
// scale after an interaction (the scale then shows its target). 0: none.
size_t ChooseLength(const std::vector<solver::NamedMove>& moves, const std::vector<int32_t>& totals,
                    Prng& rng) {
  std::vector<size_t> lengths;
  bool interacted = false;
  for (size_t i = 0; i < totals.size(); ++i) {
    interacted = interacted || IsInteraction(moves[i]);
    if (interacted && totals[i] > 0) lengths.push_back(i + 1);
  }
  if (lengths.empty()) return 0;
  if (lengths.back() == moves.size() && rng.Percent(kWholeSolutionPercent)) return lengths.back();
  return lengths[rng.Below(lengths.size())];
}

int64_t TenthsOf(double difficulty) {
  return static_cast<int64_t>(std::llround(difficulty * 10.0));
}

}  // namespace

struct Generator::State {
  explicit State(const std::string& dir) : loader(world, registry, dir) {}
  ComponentRegistry registry;
  World world;
  ContentLoader loader;
  std::vector<Template> templates;
  std::vector<std::string> reserved;  // the scene's object paths, which move names must not take
  std::string error;

  bool Load(const std::string& dir);
  const Template* Pick(Prng& rng, const GeneratorRequest& request) const;
  bool Attempt(const Template& t, Prng& rng, const GeneratorRequest& request, GeneratedLevel* out);
  solver::Graph Search(const Object& level, const solver::SearchOptions& options);
  std::vector<int32_t> TotalsAlong(const Object& level, const std::vector<solver::NamedMove>& moves);
};

Generator::Generator(const std::string& contentDir) : s_(std::make_unique<State>(contentDir)) {
  RegisterEngineComponents(s_->registry);
  RegisterGameComponents(s_->registry);
  s_->Load(contentDir);
}

Generator::~Generator() = default;

const std::string& Generator::error() const {
  return s_->error;
}

std::vector<std::string> Generator::Templates() const {
  std::vector<std::string> out;
  for (const Template& t : s_->templates) out.push_back(t.file);
  return out;
}

const std::vector<std::string>& Generator::FamilyNames() {
  static const std::vector<std::string> names(std::begin(kFamilies), std::end(kFamilies));
  return names;
}

bool Generator::State::Load(const std::string& dir) {
  ordered_json scene;
  if (!ReadOrdered(dir + "/" + kGeneratorScene, &scene, &error)) return false;
  if (!loader.LoadScene(kGeneratorScene)) {
    error = "the scene of '" + dir + "' does not load; run `tare --check " + dir + "`";
    return false;
  }
  std::function<void(Object&)> walk = [&](Object& o) {
    reserved.push_back(o.Path());
    for (Object* c : o.children()) walk(*c);
  };
  for (Object* r : world.roots()) walk(*r);
  const std::set<std::string> excused = LayoutExcused(dir), unmirrored = Unmirrored(dir);
  for (const std::string& file : PlayListFiles(scene)) {
    Template t;
    t.file = file;
    Object* level = loader.LoadTemplate(file);
    if (!level || excused.count(file) || !ReadOrdered(dir + "/" + file, &t.doc, &error) || !MapOf(t.doc))
      continue;
    const std::vector<std::string> kinds = OfferedKinds(*level);
    if (kinds.empty()) continue;  // a plain sum: only scale moves, so nothing to vary into a puzzle
    t.families = FamiliesOfKinds(kinds, HasFlamethrower(*level));
    t.solution = RecordedMoves(*MapOf(t.doc));
    solver::SearchOptions options;
    options.maxStates = kGeneratorStates;
    options.names = false;
    const solver::LevelAnalysis shipped = solver::Analysis::Of(Search(*level, options));
    // A level whose answer is a plain sum (its idea may be that no
    // interaction helps) varies into no puzzle the filters accept.
    if (!shipped.solvable || !shipped.complete || shipped.plainOnly || !HasInteraction(t.solution)) continue;
    t.difficultyTenths = static_cast<int>(TenthsOf(shipped.difficulty));
    t.mirrorable = !unmirrored.count(file);
    templates.push_back(std::move(t));
  }
  error.clear();
  if (templates.empty())
    error = "no level of the play list in '" + dir + "' offers an interaction to build on";
  return error.empty();
}

// A template whose families the request allows, nearest the asked
// difficulty as shipped (one of the few nearest, by the seed).
const Template* Generator::State::Pick(Prng& rng, const GeneratorRequest& request) const {
  std::vector<const Template*> allowed;
  for (const Template& t : templates) {
    bool ok = request.templateFile.empty() || request.templateFile == t.file;
    if (!request.families.empty())
      for (const std::string& f : t.families)
        if (std::find(request.families.begin(), request.families.end(), f) == request.families.end())
          ok = false;
    if (ok) allowed.push_back(&t);
  }
  if (allowed.empty()) return nullptr;
  if (request.difficultyTenths > 0)
    std::stable_sort(allowed.begin(), allowed.end(), [&](const Template* a, const Template* b) {
      return std::abs(a->difficultyTenths - request.difficultyTenths) <
             std::abs(b->difficultyTenths - request.difficultyTenths);
    });
  const size_t pool = request.difficultyTenths > 0 ? std::min<size_t>(allowed.size(), 8) : allowed.size();
  return allowed[rng.Below(pool)];
}

solver::Graph Generator::State::Search(const Object& level, const solver::SearchOptions& options) {
  solver::Sandbox sandbox;
  solver::Explorer explorer(sandbox);
  return explorer.Explore(level, options);
}

GeneratedLevel Generator::Generate(const GeneratorRequest& request) {
  GeneratedLevel best;
  if (!s_->error.empty()) {
    best.error = s_->error;
    return best;
  }
  Prng rng(request.seed);
  int64_t bestMiss = std::numeric_limits<int64_t>::max();
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const Template* t = s_->Pick(rng, request);
    if (!t) {
      best.error = request.templateFile.empty()
                       ? "no template belongs to the families asked for"
                       : "'" + request.templateFile + "' is no template of the families asked for";
      return best;
    }
    GeneratedLevel level;
    if (!s_->Attempt(*t, rng, request, &level)) continue;
    const int64_t miss = request.difficultyTenths > 0
                             ? std::abs(TenthsOf(level.analysis.difficulty) - request.difficultyTenths)
                             : 0;
    if (miss < bestMiss) {
      bestMiss = miss;
      best = std::move(level);
    }
    best.attempts = attempt;
    if (miss <= kDifficultyToleranceTenths) break;
  }
  if (!best.ok) {
    best.attempts = kMaxAttempts;
    best.error = "no variation of " + std::to_string(kMaxAttempts) + " passed the filters";
    return best;
  }
  best.difficultyMet = bestMiss <= kDifficultyToleranceTenths;
  return best;
}

// One variation: its numbers and layout, then its target as the scale
// stands after the template's recorded solution or one of its beginnings
// that ends with a drop on the scale, then the solver's verdict and the
// design filters. The recorded solution is that part of the template's, so
// every state the level shows on its way is one the template shows: its
// layout was framed for them (labels, pick areas, drag paths, sizes).
bool Generator::State::Attempt(const Template& t, Prng& rng, const GeneratorRequest& request,
                               GeneratedLevel* out) {
  ordered_json doc = t.doc;
  VaryNumbers(doc, rng);
  const bool mirrored = request.layout == Layout::Mirrored ||
                        (request.layout == Layout::Any && t.mirrorable && rng.Percent(50));
  if (mirrored) MirrorLayout(doc);
  ordered_json& map = *MapOf(doc);
  map["passLevelCondition"] = std::numeric_limits<int32_t>::max();
  map.erase("breather");
  map.erase("introduction");
  map.erase("idea");  // the designer's line is about the template's numbers
  Object* level = loader.BuildTemplate(kGeneratedName, nlohmann::json::parse(doc.dump(), nullptr, false));
  if (!level) return false;
  const auto discard = [&] { loader.DiscardTemplate(*level); };
  const std::vector<int32_t> totals =
      WeightsInBounds(*level) ? TotalsAlong(*level, t.solution) : std::vector<int32_t>{};
  const size_t length = ChooseLength(t.solution, totals, rng);
  if (length == 0) return discard(), false;
  const std::vector<solver::NamedMove> solution(t.solution.begin(),
                                                t.solution.begin() + static_cast<long>(length));
  const int32_t target = totals[length - 1];

  level->Get<Map>()->passLevelCondition = target;
  solver::SearchOptions proof;
  proof.maxStates = kGeneratorStates;
  proof.reserved = reserved;
  const solver::Graph graph = Search(*level, proof);
  solver::LevelAnalysis a = solver::Analysis::Of(graph);
  solver::Sandbox sandbox;
  const solver::ReplayResult replay = solver::Explorer(sandbox).Replay(*level, solution);
  bool accepted = graph.error.empty() && graph.complete && a.solvable && !a.plainOnly &&
                  graph.belowZero.node < 0 && graph.stuck < 0 && a.shortestCount <= kMaxShortestWays &&
                  replay.won() && replay.outcomes.size() == a.shortest.size();
  for (Mechanic m : replay.mechanics)
    if (m != Mechanic::Scale &&
        std::find(a.mechanicNeeds.begin(), a.mechanicNeeds.end(), m) == a.mechanicNeeds.end())
      accepted = false;
  const std::vector<std::string> families = FamiliesOfKinds(a.kinds, HasFlamethrower(*level));
  for (const std::string& f : families)
    if (!request.families.empty() &&
        std::find(request.families.begin(), request.families.end(), f) == request.families.end())
      accepted = false;
  discard();
  if (!accepted) return false;

  map["passLevelCondition"] = target;
  ordered_json& recorded = map["solution"];
  recorded.erase(recorded.begin() + static_cast<long>(length), recorded.end());
  out->ok = true;
  out->text = CanonicalJson(doc);
  out->templateFile = t.file;
  out->mirrored = mirrored;
  out->families = families;
  out->analysis = std::move(a);
  return true;
}

// What the scale shows after each of `moves` (0 after one that is not a drop
// on the scale), in a level whose target no total reaches; it stops at a
// move that cannot be played or ends the level.
std::vector<int32_t> Generator::State::TotalsAlong(const Object& level,
                                                   const std::vector<solver::NamedMove>& moves) {
  solver::Sandbox sandbox;
  solver::Explorer explorer(sandbox);
  Object& copy = sandbox.Start(level);
  std::vector<int32_t> totals;
  for (const solver::NamedMove& named : moves) {
    const solver::LevelView view(copy);
    solver::Move move;
    std::string ignored;
    int32_t total = 0;
    if (!view.Resolve(named, &move, &ignored) ||
        explorer.PlayMove(copy, move, &total) != solver::Outcome::Quiet)
      break;
    totals.push_back(move.type == solver::Move::Type::OntoScale ? total : 0);
  }
  return totals;
}

}  // namespace tare::generator
