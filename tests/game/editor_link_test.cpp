// Links: the level code round-trips every draft within its bounds and
// refuses every damaged or hostile text; a decoded level is built and judged
// (catalogue, layout, the solver) before it may be played.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/editor/Catalogue.h"
#include "game/editor/LevelCode.h"
#include "game/editor/LevelVerdict.h"

namespace tare::editor {
namespace {

// Keeps each rule that DecodeDraft checks, so a refusal in the round trip is a fault of the code
// and not of the draft. Nothing here makes the level solvable or its kinds known to the catalogue,
// since only the encoding is tested.
Draft RandomDraft(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Draft d;
  d.target = pick(1, kMaxTarget);
  std::vector<int> kinds, cells;
  for (int i = 1; i <= 255; ++i) kinds.push_back(i);
  for (int i = 0; i < kGridCells; ++i) cells.push_back(i);
  // Taking the first n of two shuffled lists gives distinct kinds and distinct cells without
  // redrawing; a repeat would be refused as DuplicateProp or CellTaken.
  std::shuffle(kinds.begin(), kinds.end(), rng);
  std::shuffle(cells.begin(), cells.end(), rng);
  const int n = pick(1, int(kMaxProps));
  for (int i = 0; i < n; ++i) {
    // The maximum is drawn from the minimum upwards and the weight between the two, so min <=
    // weight <= max holds, with equality possible.
    const int lo = pick(0, kMaxWeight), hi = pick(lo, kMaxWeight);
    d.props.push_back({kinds[size_t(i)], cells[size_t(i)], pick(lo, hi), lo, hi});
  }
  return d;
}

TEST(LinkCode, RoundTripsEveryDraftAndRefusesEveryChangedCharacter) {
  // A fixed seed repeats the same drafts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20270103);
  for (int round = 0; round < 2000; ++round) {
    const Draft d = RandomDraft(rng);
    const std::string code = EncodeDraft(d);
    Draft back;
    ASSERT_EQ(DecodeDraft("#" + code, &back), CodeError::None) << code;
    ASSERT_EQ(back, d) << code;
    // The 1 counts the '#', which EncodeDraft leaves out.
    ASSERT_LE(code.size() + 1, kMaxLinkChars);
    // A character changed on the way never gives another level.
    std::string changed = code;
    // The index runs from 1 to the last character, so the leading 'L' that marks a level stays and
    // the change falls in the encoded bytes. The next line swaps 'A' for 'B' and anything else for
    // 'A', so the text surely differs.
    const size_t at = 1 + size_t(rng() % (code.size() - 1));
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    Draft other;
    EXPECT_NE(DecodeDraft(changed, &other), CodeError::None) << code << " -> " << changed;
  }
}

TEST(LinkCode, SixPropsFitInALink) {
  Draft d{kMaxTarget, {}};
  // High ids and three numbers at kMaxWeight for each prop make this a long link for six props. It
  // is only encoded, so the ids need not exist in the catalogue.
  for (int i = 0; i < 6; ++i) d.props.push_back({250 + i, 70 + i, kMaxWeight, kMaxWeight, kMaxWeight});
  const std::string link = "https://tare.example.org/play/#" + EncodeDraft(d);
  EXPECT_LT(link.size(), 200u) << link;
}

// Takes ints so that constants such as kGridCells can stand among literals without a narrowing
// error. Each value is cut to its low 8 bits and so has to lie in 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

TEST(LinkCode, RefusesHostileText) {
  // The bytes are version 1, one prop, target 100, then the prop: id 1, cell 0, weight 100, min 0,
  // max 136. A number from 128 up takes more bytes, 7 bits in each, low bits first, with the high
  // bit set while more follow: 0x88 0x01 is 8 + 1 * 128 = 136.
  const std::string good = CodeOfBytes(Bytes({1, 1, 100, 1, 0, 100, 0, 0x88, 0x01}));
  struct Case {
    const char* what;
    std::string text;
    CodeError expected;
  };
  // The expected errors also fix the order of the checks. 100000 letters with no 'L' in front are
  // TooLong, so length is judged before the marker; 11 props with no prop bytes are TooManyProps,
  // so the count is judged before the props are read. Cases made with CodeOfBytes are well-formed
  // codes and get as far as the checks on their numbers. 0x90 0x4e is 16 + 78 * 128 = 10000, and
  // 0xe4 0x00 is 100 spread over two bytes.
  const std::vector<Case> cases = {
      {"nothing", "", CodeError::Empty},
      {"a bare hash", "https://x.org/#", CodeError::Empty},
      {"another fragment", "#about", CodeError::NotALevel},
      {"oversized", "#L" + std::string(kMaxLinkChars, 'A'), CodeError::TooLong},
      {"a huge address", std::string(100000, 'A'), CodeError::TooLong},
      {"a character outside base64url", good.substr(0, 3) + "+" + good.substr(4), CodeError::BadBase64},
      {"a character added", good + "A", CodeError::Damaged},
      {"a length base64 never has", good + "AAA", CodeError::BadBase64},
      {"cut short", good.substr(0, good.size() - 4), CodeError::BadBase64},
      {"cut at a whole byte", "L" + good.substr(1, 8), CodeError::Damaged},
      {"a newer version", CodeOfBytes(Bytes({2, 1, 100, 1, 0, 100, 0, 0x88, 0x01})), CodeError::NewerVersion},
      {"version 0", CodeOfBytes(Bytes({0, 1, 100, 1, 0, 100, 0, 0x88, 0x01})), CodeError::OutOfRange},
      {"no props", CodeOfBytes(Bytes({1, 0, 100})), CodeError::NoProps},
      {"too many props", CodeOfBytes(Bytes({1, 11, 100})), CodeError::TooManyProps},
      {"a target of 0", CodeOfBytes(Bytes({1, 1, 0, 1, 0, 100, 0, 0x88, 0x01})), CodeError::OutOfRange},
      {"a weight past the bound", CodeOfBytes(Bytes({1, 1, 100, 1, 0, 0x90, 0x4e, 0, 0x90, 0x4e})),
       CodeError::OutOfRange},
      {"a cell off the grid", CodeOfBytes(Bytes({1, 1, 100, 1, kGridCells, 100, 0, 100})),
       CodeError::OutOfRange},
      {"prop id 0", CodeOfBytes(Bytes({1, 1, 100, 0, 0, 100, 0, 100})), CodeError::OutOfRange},
      {"a number not in its shortest form", CodeOfBytes(Bytes({1, 1, 0xe4, 0x00, 1, 0, 100, 0, 100})),
       CodeError::OutOfRange},
      {"a number that never ends", CodeOfBytes(Bytes({1, 1, 0xff, 0xff, 0xff, 0xff, 0xff})),
       CodeError::OutOfRange},
      {"a weight under its min", CodeOfBytes(Bytes({1, 1, 100, 1, 0, 10, 20, 100})), CodeError::WrongBounds},
      {"a weight over its max", CodeOfBytes(Bytes({1, 1, 100, 1, 0, 100, 0, 50})), CodeError::WrongBounds},
      {"the same prop twice", CodeOfBytes(Bytes({1, 2, 100, 1, 0, 50, 0, 100, 1, 1, 50, 0, 100})),
       CodeError::DuplicateProp},
      {"two props on one cell", CodeOfBytes(Bytes({1, 2, 100, 1, 5, 50, 0, 100, 2, 5, 50, 0, 100})),
       CodeError::CellTaken},
      {"bytes after the last prop", CodeOfBytes(Bytes({1, 1, 100, 1, 0, 100, 0, 0x88, 0x01, 7})),
       CodeError::TrailingBytes},
      {"ends inside a prop", CodeOfBytes(Bytes({1, 2, 100, 1, 0, 100, 0, 0x88, 0x01, 2})),
       CodeError::Truncated},
  };
  Draft d;
  // Shows that the base code is accepted, so the refusals below come from what each case changes.
  EXPECT_EQ(DecodeDraft(good, &d), CodeError::None);
  for (const Case& c : cases) {
    Draft out;
    // The message is built only on failure, and its text is cut to 80 characters because one case
    // holds 100000.
    EXPECT_EQ(DecodeDraft(c.text, &out), c.expected)
        << c.what << ": " << CodeErrorName(DecodeDraft(c.text, &out)) << " for " << c.text.substr(0, 80);
  }
}

// The shipped scene, for drafts to be built and judged in.
class DraftVerdictTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, as all its tests share one loaded scene. The component types
  // are registered before the loader reads the scene, and the catalogue is loaded through that
  // same loader.
  static void SetUpTestSuite() {
    RegisterEngineComponents(registry_);
    RegisterGameComponents(registry_);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<ContentLoader>(*world_, registry_, std::string(TARE_SOURCE_DIR) + "/content");
    ASSERT_TRUE(loader_->LoadScene("scene.json"));
    world_->Frame(0.01);
    std::vector<std::string> errors;
    catalogue_ = Catalogue::Load(*loader_, &errors);
    // errors.front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  static void TearDownTestSuite() {
    // The loader was built on *world_, so it goes first.
    loader_.reset();
    world_.reset();
  }
  // JudgeDraft builds the level in the shared world, so it is discarded before the next draft is
  // judged. Callers use the problem, detail and analysis of the returned verdict, not the built
  // level.
  static Verdict Judge(const Draft& d) {
    Verdict v = JudgeDraft(*world_, d, catalogue_);
    DiscardVerdictLevel(*world_, v);
    return v;
  }
  static int Id(const char* name) {
    for (const PropKind& k : catalogue_.kinds())
      if (k.name == name) return k.id;
    // An unknown name fails the test but lets it run on with 0, an id that no valid draft can
    // hold.
    ADD_FAILURE() << name;
    return 0;
  }
  static DraftProp P(const char* name, int column, int row, int32_t w, int32_t lo = 0, int32_t hi = 1000) {
    return {Id(name), CellAt(column, row), w, lo, hi};
  }
  static inline ComponentRegistry registry_;
  static inline std::unique_ptr<World> world_;
  static inline std::unique_ptr<ContentLoader> loader_;
  static inline Catalogue catalogue_;
};

TEST_F(DraftVerdictTest, EveryKindOfTheCatalogueBuildsWithEachPartner) {
  for (const PropKind& k : catalogue_.kinds()) {
    Draft d{1, {{k.id, CellAt(0, 0), k.weight, k.minWeight, k.maxWeight}}};
    for (const auto& [partner, fields] : k.partners)
      for (const PropKind& p : catalogue_.kinds())
        if (p.name == partner) d.props.push_back({p.id, CellAt(12, 5), p.weight, p.minWeight, p.maxWeight});
    Verdict v = JudgeDraft(*world_, d, catalogue_);
    // Only these two problems count. The target is 1 whatever the props weigh, so a verdict such
    // as Unsolvable is no failure here.
    EXPECT_NE(v.problem, Problem::DoesNotLoad) << k.name << ": " << v.detail;
    EXPECT_NE(v.problem, Problem::UnknownProp) << k.name << ": " << v.detail;
    DiscardVerdictLevel(*world_, v);
  }
}

TEST_F(DraftVerdictTest, JudgesWhatALinkMayPlay) {
  // 200 + 150 + 40 = 390 is the only sum that reaches the target, and it leaves the Pumpkin out.
  // That is why the shortest solution checked at the end has 3 moves.
  const Draft plain{
      390, {P("Pumpkin", 0, 0, 300), P("Bottle", 4, 0, 200), P("Bowl", 8, 0, 150), P("Egg", 12, 0, 40)}};
  struct Case {
    const char* what;
    Draft draft;
    Problem expected;
  };
  // Each copy of the playable draft gets one change, so the verdict can be traced to it.
  Draft unsolvable = plain, everyProp = plain, unknown = plain, overlap = plain, fixedWeight = plain;
  // The lightest prop weighs 40, so nothing adds up to 7, while 690 is the sum of all four and
  // leaves the player no choice.
  unsolvable.target = 7;
  everyProp.target = 690;
  unknown.props[0].kind = 250;
  // The cell is free, so the draft is within the code's bounds; it is the built props, one column
  // apart, that touch.
  overlap.props[1].cell = CellAt(1, 0);
  // A weight of 5 lies within its own bounds of 0 to 10, yet the catalogue does not allow it for
  // this prop.
  fixedWeight.props.push_back(P("SaltPile", 6, 4, 5, 0, 10));
  const std::vector<Case> cases = {
      {"a plain sum with a choice", plain, Problem::None},
      {"no way to the target", unsolvable, Problem::Unsolvable},
      {"every prop on the scale", everyProp, Problem::EveryPropWins},
      {"an id the catalogue lacks", unknown, Problem::UnknownProp},
      {"two props touching", overlap, Problem::Overlap},
      {"a weight on a fixed prop", fixedWeight, Problem::UnknownProp},
      {"a draft past the code's bounds", Draft{0, plain.props}, Problem::Code},
      {"only a fixed prop", Draft{10, {P("SaltPile", 6, 4, 0, 0, 0)}}, Problem::NoPickable},
  };
  for (const Case& c : cases) {
    const Verdict v = Judge(c.draft);
    EXPECT_EQ(v.problem, c.expected) << c.what << ": " << ProblemName(v.problem) << " " << v.detail;
  }
  const Verdict v = Judge(plain);
  EXPECT_EQ(v.analysis.shortest.size(), 3u);
  EXPECT_GT(v.analysis.difficulty, 0.0);
}

TEST_F(DraftVerdictTest, APourTheWinNeedsIsPlayable) {
  // A pour of 100 either way makes a 400 for the coin's 30; no sum of the props as they stand is 430.
  const Draft pour{
      430, {P("Water", 2, 4, 300, 100, 500), P("Water_Mid", 10, 4, 200, 100, 300), P("Coin", 6, 0, 30)}};
  // Moving 100 from Water_Mid to Water leaves 100, its minimum, and makes 400, under the maximum
  // of 500; 400 + 30 = 430. Unpoured, the nearest sums are 330 and 500.
  const Verdict v = Judge(pour);
  EXPECT_EQ(v.problem, Problem::None) << ProblemName(v.problem) << " " << v.detail;
  EXPECT_FALSE(v.analysis.plainOnly);
  // One pour, then Water and the Coin onto the scale.
  ASSERT_EQ(v.analysis.shortest.size(), 3u);
  EXPECT_EQ(v.analysis.needs, std::vector<std::string>{"pour"});
}

}  // namespace
}  // namespace tare::editor
