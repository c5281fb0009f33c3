// The mechanic list against the props' dispatch tables, and docs/mechanics.md
// against both.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/play/Mechanic.h"
#include "tools/solver/MechanicsDoc.h"

namespace tare {
namespace {

// Every entry of every class's table has a mechanic of its own kind, and
// every row of the list is an entry some table holds.
TEST(Mechanics, NameEveryDispatchEntryAndNothingElse) {
  std::vector<std::string> problems;
  MechanicsMarkdown(&problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(Mechanics, NamesAreUniqueAndReadBack) {
  ASSERT_EQ(Mechanics().size(), static_cast<size_t>(kMechanics));
  std::set<std::string> seen;
  for (size_t i = 0; i < Mechanics().size(); ++i) {
    const MechanicInfo& m = Mechanics()[i];
    EXPECT_EQ(static_cast<size_t>(m.mechanic), i) << m.name;
    EXPECT_TRUE(seen.insert(m.name).second) << m.name;
    Mechanic back = Mechanic::Scale;
    ASSERT_TRUE(MechanicFromName(m.name, &back)) << m.name;
    EXPECT_EQ(back, m.mechanic);
    EXPECT_NE(*m.rule, '\0') << m.name;
  }
  Mechanic unused;
  EXPECT_FALSE(MechanicFromName("melt", &unused));
}

TEST(Mechanics, TheDocumentIsCurrent) {
  std::ifstream in(std::string(TARE_SOURCE_DIR) + "/docs/mechanics.md");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  EXPECT_EQ(text.str(), MechanicsMarkdown(&problems))
      << "docs/mechanics.md is stale: run `make mechanics-doc`";
}

}  // namespace
}  // namespace tare
