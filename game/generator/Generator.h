#pragma once
// The level generator: new levels made from the prop groups of the shipped
// ones (each level of the play list that offers an interaction is a template
// of its props, layout and mechanics), with their weights, bounds and
// amounts varied and a target chosen among the totals only an interaction
// reaches, kept only when the solver proves them and the design filters
// accept them (docs/generator.md).
//
// Every choice is made with integers from the request's seed (Prng), so a
// seed gives the same level, byte for byte, on every machine and in the
// browser. A Generator keeps a World of its own (the templates, and the
// solver's sandbox), so it may run on a thread other than the frame's; one
// generator is used from one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/solver/Analysis.h"

namespace tare::generator {

// The difficulty asked for and the solver's figure are compared in tenths
// (the figure has one decimal); a level within the tolerance meets the ask.
inline constexpr int kDifficultyToleranceTenths = 10;
// The design filters. bound on distinct shortest solutions.
inline constexpr uint64_t kMaxShortestWays = 24;
// Variations tried for one request before the nearest accepted one is given.
inline constexpr int kMaxAttempts = 200;

// Where a level's props stand: as its template has them, or mirrored across
// the table's middle (docs/generator.md); Any lets the seed choose among the
// template's allowed layouts.
enum class Layout { Any, AsShipped, Mirrored };

struct GeneratorRequest {
  uint64_t seed = 0;
  // The difficulty asked for, in tenths (65: 6.5); 0 asks for none.
  int difficultyTenths = 0;
  // The families the level may belong to ("liquids", "fire", "tools",
  // "fruit", as docs/levels.md names them); empty: any.
  std::vector<std::string> families;
  // For tools and tests: one template only ("levels/x.json"; empty: any), one
  // layout (Mirrored even where the content's list keeps the template unmirrored).
  std::string templateFile;
  Layout layout = Layout::Any;
};

struct GeneratedLevel {
  bool ok = false;
  std::string error;         // why no level came out (content, or no variation accepted)
  std::string text;          // the level file, in the content's canonical form
  std::string templateFile;  // the shipped level it was made from ("levels/x.json")
  bool mirrored = false;
  std::vector<std::string> families;
  solver::LevelAnalysis analysis;  // what the solver proves of it
  int attempts = 0;                // variations tried
  bool difficultyMet = false;      // within the tolerance of the ask (true when none was asked)
};

class Generator {
 public:
  // Reads the templates from the content folder `contentDir`; error() says
  // what is wrong when it cannot.
  explicit Generator(const std::string& contentDir);
  ~Generator();
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  const std::string& error() const;
  // The templates' files, in play order.
  std::vector<std::string> Templates() const;
  GeneratedLevel Generate(const GeneratorRequest& request);

  // The families a request may name.
  static const std::vector<std::string>& FamilyNames();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace tare::generator
