#pragma once
// The design rules of the level list: what makes each level a puzzle worth
// its place, beyond being sound. Every rule is on for every level; a level of
// the shipped list that breaks one while the list is reworked is named, with
// the reason, in the content's allowance file (design_allow.json at the
// content's root), so that the rule holds everywhere else and the list of
// exceptions only shrinks: an allowance that a level no longer needs is
// reported too. Only tools/checker includes this.
//
// The rules, by the id an allowance names:
//   mechanic-needed     every mechanic of the recorded solution is needed to win
//   breather            past the introduction, a level that scale moves alone win
//                       is marked as a breather ("breather": true in its Map)
//   breathers-in-a-row  no two breathers follow each other in play order
//   same-puzzle         no two levels have the same props and the same shape of
//                       shortest solution (its mechanics in order)
//   drag-path           the straight drag from a prop to each of its partners and
//                       to the scale touches nothing on the way that would take it
//   prop-size           every prop at least 44 CSS px in its longer side on a
//                       360-px-wide phone, at every aspect class

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/checker/CheckerLocal.h"

namespace tare::checker {

namespace design {
inline constexpr const char* kMechanicNeeded = "mechanic-needed";
inline constexpr const char* kBreather = "breather";
inline constexpr const char* kBreathersInARow = "breathers-in-a-row";
inline constexpr const char* kSamePuzzle = "same-puzzle";
inline constexpr const char* kDragPath = "drag-path";
inline constexpr const char* kPropSize = "prop-size";
inline constexpr const char* kAllowFile = "design_allow.json";
}  // namespace design

class DesignRules {
 public:
  // Reads the allowances; a malformed file or entry is reported.
  DesignRules(ContentLoader& loader, Report& report);

  // The rule was measured on the level and held there.
  void Held(const char* rule, const std::string& file);
  // The rule was measured on the level and is broken, unless the level is allowed to break it.
  void Broken(const char* rule, const std::string& file, const std::string& pointer,
              const std::string& message);

  // The list in play order, each level's file and whether it is marked a breather.
  void List(const std::vector<std::pair<std::string, bool>>& breathers, size_t loopStart);
  // A searched level's puzzle: the names of its props at the start and the
  // mechanics of its shortest solution, in order.
  void Puzzle(const std::string& file, std::vector<std::string> props, const std::vector<std::string>& shape);

  // Reports the allowances that are no longer needed; once, after every level.
  void Finish();

 private:
  struct Allowance {
    std::string pointer;
    bool used = false;
    bool measured = false;
  };
  ContentLoader& loader_;
  Report& report_;
  std::map<std::pair<std::string, std::string>, Allowance> allowed_;  // (rule, file)
  std::map<std::string, std::string> puzzles_;                        // fingerprint -> first file
  std::set<std::string> files_;                                       // the play list's levels
};

}  // namespace tare::checker
