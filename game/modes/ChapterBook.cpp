/*
 * Answers which chapter a template index falls in, what has been played and what may be started,
 * from the play list and the progress store. The spans are worked out anew on each call, so the
 * answers follow the list as it stands. ListSetUp writes the two progress keys; Played reads them
 * along with the stars, PlayedThrough and Open build on Played, and Playable on all of these.
 * Separately, each late frame checks whether the current level has changed and shows its chapter's
 * room.
 */
#include "game/modes/ChapterBook.h"

#include <algorithm>
#include <utility>

#include "engine/storage/Storage.h"
#include "game/core/MapManager.h"
#include "game/core/Stars.h"
#include "game/effects/RoomSet.h"

namespace tare {

void ChapterEntry::Declare(Fields& f) {
  f("from", from);
  f("room", room);
  f("title", title);
  f("stars", stars);
}

void ChapterBook::Declare(Fields& f) {
  Singleton::Declare(f);
  f("chapters", chapters);
}

// Gives -1 for a null map, for a world without a MapManager and for a map not in the list. A
// template listed twice answers with its first index.
int32_t ChapterBook::ListIndexOf(const Map* map) const {
  const MapManager* maps = MapManager::Instance(world()).get();
  if (!maps || !map) return -1;
  for (size_t i = 0; i < maps->maps.size(); ++i)
    if (maps->maps[i].get() == map) return int32_t(i);
  return -1;
}

std::vector<ChapterBook::Span> ChapterBook::Spans() const {
  const MapManager* maps = MapManager::Instance(world()).get();
  const int32_t count = maps ? int32_t(maps->maps.size()) : 0;
  std::vector<std::pair<int32_t, size_t>> starts;  // template index, entry
  int32_t last = -1;
  // Only a start beyond the last one kept is taken, which drops missing levels (-1), repeats and
  // chapters out of order. With starts at 0, 12, 8 and 20 the third is dropped and entries 0, 1
  // and 3 remain; span numbers and entry numbers then differ, which is why a span carries its
  // entry.
  for (size_t i = 0; i < chapters.size(); ++i)
    if (const int32_t at = ListIndexOf(chapters[i].from.get()); at > last) starts.emplace_back(at, i), last = at;
  std::vector<Span> spans;
  if (starts.empty() || count == 0) return spans;
  for (size_t i = 0; i < starts.size(); ++i) {
    // The first span is stretched back to the start of the list: starts at 3 and 10 in a list of
    // 25 give [0, 10) and [10, 25). As starts strictly rise, each span holds at least one level.
    const int32_t first = i == 0 ? 0 : starts[i].first;
    const int32_t end = i + 1 < starts.size() ? starts[i + 1].first : count;
    spans.push_back({first, end, starts[i].second});
  }
  return spans;
}

int32_t ChapterBook::ChapterOf(int32_t mapIndex) const {
  const std::vector<Span> spans = Spans();
  for (size_t i = 0; i < spans.size(); ++i)
    if (mapIndex >= spans[i].first && mapIndex < spans[i].end) return int32_t(i);
  return -1;
}

bool ChapterBook::Played(int32_t mapIndex) const {
  Progress& progress = world().progress();
  // One star is enough, and a looped list counts every index as played.
  if (Stars(mapIndex) > 0 || progress.GetInt(kLoopedKey) != 0) return true;
  // Strictly below: the furthest level has been set up but not necessarily won, so with 7 stored,
  // 6 is played and 7 is not.
  return mapIndex < progress.GetInt(kReachedKey);
}

int32_t ChapterBook::Stars(int32_t mapIndex) const {
  return stars::Best(world().progress(), mapIndex);
}

int32_t ChapterBook::StarTotal() const {
  const MapManager* maps = MapManager::Instance(world()).get();
  int32_t total = 0;
  for (int32_t i = 0; maps && i < int32_t(maps->maps.size()); ++i) total += Stars(i);
  return total;
}

int32_t ChapterBook::StarsIn(int32_t chapter) const {
  const std::vector<Span> spans = Spans();
  if (chapter < 0 || chapter >= int32_t(spans.size())) return 0;
  int32_t total = 0;
  for (int32_t i = spans[size_t(chapter)].first; i < spans[size_t(chapter)].end; ++i) total += Stars(i);
  return total;
}

bool ChapterBook::PlayedThrough(int32_t chapter) const {
  const std::vector<Span> spans = Spans();
  if (chapter < 0 || chapter >= int32_t(spans.size())) return false;
  for (int32_t i = spans[size_t(chapter)].first; i < spans[size_t(chapter)].end; ++i)
    if (!Played(i)) return false;
  return true;
}

bool ChapterBook::Open(int32_t chapter) const {
  const std::vector<Span> spans = Spans();
  if (chapter < 0 || chapter >= int32_t(spans.size())) return false;
  if (chapter == 0) return true;
  // Chapter numbers index the spans, so the entry is looked up through the span and not with the
  // number itself.
  const int32_t stars = chapters[spans[size_t(chapter)].entry].stars;
  // The chapter before need not itself be open, only played through. A star count of 0 must be
  // ruled out first, or any total would reach it.
  return PlayedThrough(chapter - 1) || (stars > 0 && StarTotal() >= stars);
}

// Within an open chapter the levels are played in order: each played one,
// and the first that is not.
bool ChapterBook::Playable(int32_t mapIndex) const {
  const int32_t chapter = ChapterOf(mapIndex);
  if (chapter < 0 || !Open(chapter)) return false;
  // A played level can be replayed even when levels before it are not played. For the rest, every
  // earlier level of the chapter must be played: in [10, 20) with 10 and 11 played, 12 is playable
  // and 13 is not.
  if (Played(mapIndex)) return true;
  for (int32_t i = Spans()[size_t(chapter)].first; i < mapIndex; ++i)
    if (!Played(i)) return false;
  return true;
}

// The stored index was reached by winning every level before it in order,
// so everything below it has been played.
void ChapterBook::ListSetUp(int32_t mapIndex, bool looped) {
  Progress& progress = world().progress();
  StoreBatch batch(progress);
  // The stored index only grows, so going back to an earlier level takes nothing away from what
  // counts as played.
  if (mapIndex > progress.GetInt(kReachedKey)) progress.SetInt(kReachedKey, mapIndex);
  if (looped && progress.GetInt(kLoopedKey) == 0) progress.SetInt(kLoopedKey, 1);
}

std::vector<std::string> ChapterBook::Problems() const {
  std::vector<std::string> out;
  int32_t last = -1;
  for (size_t i = 0; i < chapters.size(); ++i) {
    const ChapterEntry& c = chapters[i];
    const std::string at = "chapter " + std::to_string(i + 1);
    const int32_t index = ListIndexOf(c.from.get());
    if (!c.from)
      out.push_back(at + ": its first level (from) is missing");
    else if (index < 0)
      out.push_back(at + ": its first level is not in the play list (MapManager.maps): add it there or start the "
                         "chapter at a level of the list");
    else if (index <= last)
      out.push_back(at + ": it starts at template " + std::to_string(index) + ", not after the chapter before (" +
                    std::to_string(last) + "): list the chapters in play-list order");
    // Keeps the furthest start, as Spans does, so one misplaced chapter does not shift what the
    // later ones are measured against.
    if (index > last) last = index;
    if (c.title.empty()) out.push_back(at + ": it has no title key");
    const RoomSet* rooms = RoomSet::Of(world());
    if (c.room && rooms && std::none_of(rooms->rooms.begin(), rooms->rooms.end(),
                                        [&](const Ref<Room>& r) { return r.get() == c.room.get(); }))
      out.push_back(at + ": its room is not one of the RoomSet's rooms: add it there or name one of them");
    if (c.stars < 0) out.push_back(at + ": stars " + std::to_string(c.stars) + " is negative (0: no star opening)");
  }
  return out;
}

void ChapterBook::OnLateFrame() { ShowRoom(); }

// Each level set up, of the list or of a mode, shows its chapter's room; a
// level of no chapter (a generated one) keeps the room that is shown.
void ChapterBook::ShowRoom() {
  const MapManager* maps = MapManager::Instance(world()).get();
  Map* level = maps ? maps->currentMap.get() : nullptr;
  if (!level || _shownFor == level) return;
  // Noted before the lookups, so a level that belongs to no chapter is looked up once and not on
  // every frame.
  _shownFor = level;
  const int32_t chapter = ChapterOf(maps->currentIndex());
  RoomSet* rooms = RoomSet::Of(world());
  if (chapter < 0 || !rooms) return;
  const Room* room = chapters[Spans()[size_t(chapter)].entry].room.get();
  for (size_t i = 0; i < rooms->rooms.size(); ++i)
    if (room && rooms->rooms[i].get() == room) rooms->Show(int32_t(i));
}

}  // namespace tare
