#pragma once
// The play list in chapters. Each chapter begins at a level template of the
// list (`from`, written as its file, so the chapters follow the list however
// it is reordered or grows) and runs up to the next chapter's first level;
// levels before the first chapter's belong to it. A chapter has a room to be
// played in, a title (a string table key) and how it opens: the first is
// open from the start, every other when the one before is played through, or
// (when `stars` is set) once that many stars are won over the whole list.
//
// A level counts as played when it has stars, or when the main list has gone
// past it (its furthest level so far is kept in the progress store, and once
// the list has looped every level has been played). The room shown follows
// the chapter of whatever level is set up, the list's or a mode's (drawn
// only: every answer about the game is the same in every room).

#include <string>
#include <vector>

#include "game/core/Map.h"
#include "game/core/Singleton.h"
#include "game/effects/Room.h"

namespace tare {

struct ChapterEntry {
  Ref<Map> from;       // the chapter's first level, a template of the play list
  Ref<Room> room;      // the room its levels are played in (one of the RoomSet's)
  std::string title;   // string table key of its name
  int32_t stars = 0;   // also opens at this star total (0: only by the chapter before)

  void Declare(Fields& f);
};

class ChapterBook : public Singleton<ChapterBook> {
  TARE_COMPONENT(ChapterBook)
  std::vector<ChapterEntry> chapters;

  // Progress keys: the furthest template the main list has set up, and
  // whether it has looped (the end of the list was reached).
  static constexpr const char* kReachedKey = "list/reached";
  static constexpr const char* kLoopedKey = "list/looped";

  void Declare(Fields& f) override;
  void OnLateFrame() override;

  struct Span {
    int32_t first = 0, end = 0;  // template indices [first, end)
    size_t entry = 0;            // its entry in `chapters`
    int32_t count() const { return end - first; }
  };
  // The chapters' spans over the play list, in list order; empty when the
  // list or the chapters are. Chapters whose first level is not in the list
  // are left out (the content check names them): a chapter number below is
  // an index into these spans.
  std::vector<Span> Spans() const;
  // The chapter a template index belongs to, or -1.
  int32_t ChapterOf(int32_t mapIndex) const;

  bool Played(int32_t mapIndex) const;
  int32_t Stars(int32_t mapIndex) const;
  int32_t StarTotal() const;
  int32_t StarsIn(int32_t chapter) const;
  bool PlayedThrough(int32_t chapter) const;
  bool Open(int32_t chapter) const;
  // A level the map lets the player start: a played one, or the first not
  // played in an open chapter.
  bool Playable(int32_t mapIndex) const;

  // Called whenever the main list sets a level up (not a mode's): keeps the
  // furthest, and the loop once it happens.
  void ListSetUp(int32_t mapIndex, bool looped);

  // What is wrong with the chapters against the play list, one line each.
  std::vector<std::string> Problems() const;

 private:
  int32_t ListIndexOf(const Map* map) const;
  void ShowRoom();
  Ref<Map> _shownFor;
};

}  // namespace tare
