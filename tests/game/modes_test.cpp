// The chapter map and the game's own ways of playing beside the main list:
// a replay from the map keeps stars only and leads back to the map, the main
// list's flow and its stored "Map" and "Level" stay exactly the list's, the
// publishing SDK hears of the list alone, chapters open as the content says,
// and the end of the list is a moment that changes nothing of the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Services.h"
#include "engine/storage/Storage.h"
#include "game/core/MapManager.h"
#include "game/core/Stars.h"
#include "game/effects/RoomSet.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/ListDoneCard.h"
#include "tests/support/GameSession.h"
#include "tests/support/PlayList.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Session;

std::string TempDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("tare_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

// Plays the level in play by its recorded solution, waits included.
void PlaySolution(Session& s) {
  const json solution = s.Send("state")["level"]["solution"];
  for (const json& move : solution) {
    if (move.size() > 2) s.Send("wait " + std::to_string(move[2].get<double>()));
    s.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
  }
  s.Send("wait 2");
}

// Level 1 won from the list, then replayed from the map: the replay's win
// keeps its stars and leads back to the map, "Map" and "Level" stay as the
// list left them and the SDK hears nothing of it (the game's own log does);
// then START plays on from the list's level as ever.
TEST(ChapterMap, AReplayFromTheMapKeepsStarsOnlyAndLeadsBackToTheMap) {
  const std::string dir = TempDir("replay");
  {
    Session s(dir, true, "level00.json");
    ASSERT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.5"}) s.Send(line);
    PlaySolution(s);
    s.Send("tap btn_NextLevel");
    for (const char* line : {"wait 0.5", "tap MainPanel/btn_Back", "wait 2", "tap StartPanel/btn_Chapters", "wait 0.5"})
      s.Send(line);
    const json before = s.Send("state");
    ASSERT_EQ(before["panel"], "ChapterPanel");
    const size_t sdk = before["analytics"].size();
    const size_t logged = s.world().services().log().events().size();

    s.Send("tap btn_Level0");
    s.Send("wait 2.5");
    json st = s.Send("state");
    EXPECT_EQ(st["mode"], json({{"kind", "chapter"}, {"map", 0}}));
    EXPECT_EQ(st["level"]["map"], 0);
    EXPECT_EQ(st["state"], "Start");
    // A wrong move first, then the replay button: a failure of a mode's
    // level is no "mission failed"; the replay stays in the mode.
    s.Send("tap MainPanel/btn_Replay");
    s.Send("wait 0.5");
    s.Send("tap MainPanel/btn_ClickStart");
    PlaySolution(s);
    st = s.Send("state");
    EXPECT_TRUE(st["views"]["win"].get<bool>());
    EXPECT_EQ(st["prefs"], before["prefs"]);
    s.Send("tap btn_NextLevel");
    s.Send("wait 2.5");
    st = s.Send("state");
    EXPECT_EQ(st["panel"], "ChapterPanel");
    EXPECT_TRUE(st["mode"].is_null());
    EXPECT_EQ(st["prefs"], before["prefs"]) << "a mode's win never touches Map or Level";
    EXPECT_EQ(st["analytics"].size(), sdk) << "the SDK heard of a mode's level: " << st["analytics"].dump();
    EXPECT_GT(s.world().services().log().events().size(), logged) << "the game's own log heard nothing";
    EXPECT_EQ(st["progress"]["Stars0"], 3);

    s.Send("tap ChapterPanel/btn_Back");
    s.Send("wait 0.5");
    s.Send("tap StartPanel/btn_ClickStart");
    s.Send("wait 2.5");
    st = s.Send("state");
    EXPECT_EQ(st["level"]["map"], 1) << "START plays on from the list's Map";
    EXPECT_EQ(st["level"]["number"], 2);
  }
  std::filesystem::remove_all(dir);
}

// Going to the map and back without playing, and playing the list, answers
// every driver line as a run that never saw the map (the panel aside while
// the map is up): the list's flow is the list's.
TEST(ChapterMap, VisitingTheMapLeavesTheListAsItWas) {
  const std::string dir = TempDir("visit");
  auto run = [&](bool visit) {
    std::vector<std::string> answers;
    Session s(dir + (visit ? "/visit" : "/plain"), true, "level00.json");
    EXPECT_TRUE(s.booted());
    s.Send("wait 3.1");
    if (visit)
      for (const char* line : {"tap StartPanel/btn_Chapters", "wait 0.5", "tap ChapterPanel/btn_Next", "wait 0.1",
                               "tap ChapterPanel/btn_Back"})
        s.Send(line);
    else
      s.Send("wait 0.61");
    s.Send("wait 0.5");
    for (const char* line : {"tap StartPanel/btn_ClickStart", "wait 2.5", "drag Apple scale", "wait 2",
                             "tap btn_NextLevel", "wait 1", "state"}) {
      json a = s.Send(line);
      a.erase("frame");
      a.erase("time");
      a.erase("audio");  // the map's taps click
      answers.push_back(a.dump());
    }
    return answers;
  };
  const std::vector<std::string> plain = run(false), visited = run(true);
  ASSERT_EQ(plain.size(), visited.size());
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], visited[i]) << "answer " << i;
  std::filesystem::remove_all(dir);
}

// Over the shipped chapters: the first is open from the start; a chapter
// opens once every level of the one before is played (stars, or the list
// past it) or when its star total is reached; within an open chapter the
// played levels and the first unplayed one may be started, no other.
TEST(ChapterBook, ChaptersOpenByTheOneBeforeOrByStars) {
  const std::string dir = TempDir("open");
  {
    Session s(dir, true, "level00.json");
    ASSERT_TRUE(s.booted());
    s.Send("wait 0.1");
    ChapterBook* book = ChapterBook::Instance(s.world()).get();
    ASSERT_NE(book, nullptr);
    const std::vector<ChapterBook::Span> spans = book->Spans();
    ASSERT_GE(spans.size(), 3u);
    Progress& progress = s.world().progress();
    EXPECT_TRUE(book->Open(0));
    EXPECT_FALSE(book->Open(1));
    EXPECT_TRUE(book->Playable(spans[0].first));
    EXPECT_FALSE(book->Playable(spans[0].first + 1));

    // The list gone past chapter 1, with one level of chapter 2 won.
    progress.SetInt(ChapterBook::kReachedKey, spans[1].first);
    progress.SetInt(stars::Key(spans[1].first), 2);
    EXPECT_TRUE(book->PlayedThrough(0));
    EXPECT_TRUE(book->Open(1));
    EXPECT_TRUE(book->Playable(spans[1].first + 1)) << "the first unplayed of an open chapter";
    EXPECT_FALSE(book->Playable(spans[1].first + 2));
    EXPECT_FALSE(book->Open(2)) << "chapter 2 is not played through";

    // Stars open a chapter the content gives a star total.
    const int32_t needed = book->chapters[spans[2].entry].stars;
    ASSERT_GT(needed, 0) << "the shipped chapter 3 opens by stars too";
    for (int32_t i = 0, won = 0; won < needed; ++i, won += 3) progress.SetInt(stars::Key(i), 3);
    EXPECT_GE(book->StarTotal(), needed);
    EXPECT_TRUE(book->Open(2));

    // Once the list has looped every level counts as played.
    progress.SetInt(ChapterBook::kLoopedKey, 1);
    for (int32_t c = 0; c < int32_t(spans.size()); ++c) EXPECT_TRUE(book->Open(c)) << c;
  }
  std::filesystem::remove_all(dir);
}

// Each chapter's levels are played in its room, whether the list or a replay
// from the map set the level up.
TEST(ChapterBook, EachChapterIsPlayedInItsRoom) {
  const std::string dir = TempDir("rooms");
  {
    Session s(dir, true, "level00.json");
    ASSERT_TRUE(s.booted());
    s.Send("wait 0.1");
    ChapterBook* book = ChapterBook::Instance(s.world()).get();
    RoomSet* rooms = RoomSet::Of(s.world());
    ASSERT_TRUE(book && rooms);
    const std::vector<ChapterBook::Span> spans = book->Spans();
    ASSERT_GE(spans.size(), 2u);
    auto roomOf = [&](size_t chapter) {
      const Room* room = book->chapters[spans[chapter].entry].room.get();
      for (size_t i = 0; i < rooms->rooms.size(); ++i)
        if (rooms->rooms[i].get() == room) return int32_t(i);
      return -1;
    };
    ASSERT_NE(roomOf(0), roomOf(1)) << "the shipped chapters 1 and 2 have rooms of their own";
    EXPECT_EQ(rooms->shown(), roomOf(0));

    s.world().progress().SetInt(ChapterBook::kLoopedKey, 1);
    for (const std::string& line : {std::string("wait 3.1"), std::string("tap StartPanel/btn_Chapters"),
                                    std::string("wait 0.5"), std::string("tap ChapterPanel/btn_Next"),
                                    std::string("wait 0.1"), "tap btn_Level" + std::to_string(spans[1].first),
                                    std::string("wait 2.5")})
      s.Send(line);
    ASSERT_EQ(s.Send("state")["level"]["map"], spans[1].first);
    EXPECT_EQ(rooms->shown(), roomOf(1));
    for (const char* line : {"tap MainPanel/btn_Back", "wait 2.5", "tap ChapterPanel/btn_Back", "wait 0.5"})
      s.Send(line);
    EXPECT_EQ(rooms->shown(), roomOf(0)) << "back in the menu, the list's level shows its room";
  }
  std::filesystem::remove_all(dir);
}

// The content check names a chapter that does not follow the play list.
TEST(ChapterBook, ProblemsNameWhatDoesNotFollowThePlayList) {
  const std::string dir = TempDir("problems");
  {
    Session s(dir, true, "level00.json");
    ASSERT_TRUE(s.booted());
    ChapterBook* book = ChapterBook::Instance(s.world()).get();
    MapManager* maps = MapManager::Instance(s.world()).get();
    ASSERT_TRUE(book && maps && book->chapters.size() >= 2);
    EXPECT_TRUE(book->Problems().empty());
    const struct {
      const char* what;
      std::function<void(ChapterBook&)> spoil;
      const char* says;
    } cases[] = {
        {"out of order", [&](ChapterBook& b) { std::swap(b.chapters[0], b.chapters[1]); }, "play-list order"},
        {"no title", [&](ChapterBook& b) { b.chapters[1].title.clear(); }, "no title"},
        {"a level outside the list",
         [&](ChapterBook& b) { b.chapters[1].from = Ref<Map>(); }, "first level (from) is missing"},
        {"negative stars", [&](ChapterBook& b) { b.chapters[1].stars = -4; }, "negative"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<ChapterEntry> kept = book->chapters;
      c.spoil(*book);
      const std::vector<std::string> problems = book->Problems();
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
      book->chapters = kept;
    }
  }
  std::filesystem::remove_all(dir);
}

// The last template won and NEXT: the list loops as it always has, the card
// shows once (never after a restart) and takes no touch; every answer about
// the game is what it is without the card.
TEST(ListDone, TheFirstLoopShowsTheCardOnceAndPlayGoesOnAsBefore) {
  const std::string dir = TempDir("listdone");
  const int last = int(test::PlayListCount()) - 1;
  auto run = [&](bool card, std::vector<std::string>* answers) {
    test::SessionOptions o;
    o.level = nullptr;
    o.map = last;
    o.afterLoad = [card](World& w) {
      if (!card)
        for (ListDoneCard* c : w.FindAll<ListDoneCard>()) c->SetEnabled(false);
    };
    Session s(dir + (card ? "/card" : "/none"), o);
    EXPECT_TRUE(s.booted());
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.5"}) s.Send(line);
    PlaySolution(s);
    for (const char* line : {"tap btn_NextLevel", "wait 1", "state", "tap MainPanel/btn_ClickStart", "wait 0.5",
                             "state"}) {
      json a = s.Send(line);
      if (card && std::string(line) == "wait 1") {
        EXPECT_TRUE(s.Send("inspect ListDone/Card")["active"].get<bool>()) << "the card is up after the loop";
      }
      a.erase("progress");  // the card's own key and its event in the game's own log
      a.erase("events");
      answers->push_back(a.dump());
    }
    const json st = s.Send("state");
    EXPECT_EQ(st["level"]["map"], json(MapManager::Instance(s.world())->noJoinInCirc));
    EXPECT_FALSE(s.Send("inspect ListDone/Card")["active"].get<bool>()) << "the first press took it away";
  };
  std::vector<std::string> with, without;
  run(true, &with);
  run(false, &without);
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_EQ(with[i], without[i]) << "answer " << i;
  {
    test::SessionOptions o;
    o.level = nullptr;
    o.map = -1;
    Session again(dir + "/card", o);
    for (const char* line : {"wait 3.1", "tap StartPanel/btn_ClickStart", "wait 2.5"}) again.Send(line);
    EXPECT_FALSE(again.Send("inspect ListDone/Card")["active"].get<bool>()) << "shown once only";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tare
