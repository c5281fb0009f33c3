/*
 * Shows one chapter of the play list at a time as a page of level buttons, with its stars and how
 * it opens. Showing the panel, turning a page and ShowChapter all end in Fill, which reads
 * everything anew from ChapterBook, lays out the cells and fills each one. A tap on a cell goes to
 * Pick, which starts the list's own next level through the start panel or enters a ChapterPlay
 * mode. The page number is shared state and is brought into range in Fill.
 */
#include "game/modes/ChapterPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/core/MapManager.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/ChapterPlay.h"
#include "game/modes/PlayModes.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

namespace {

constexpr float kChapterCellShare = 0.86f;  // of the pitch between cells

// Looks at direct children only and returns the first match, or null.
Object* ChildNamed(Object& o, const std::string& name) {
  for (Object* c : o.children())
    if (c->name == name) return c;
  return nullptr;
}

// Takes null so that callers can pass a part that may be absent; an object with both an image and
// a text gets both coloured.
void SetColor(Object* o, Color c) {
  if (!o) return;
  if (Graphic* g = o->Get<Image>()) g->color = c;
  if (Graphic* g = o->Get<Text>()) g->color = c;
}

}  // namespace

void ChapterPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_Back", btn_Back);
  f("btn_Prev", btn_Prev);
  f("btn_Next", btn_Next);
  f("text_Total", text_Total);
  f("text_Chapter", text_Chapter);
  f("text_ChapterName", text_ChapterName);
  f("text_ChapterStars", text_ChapterStars);
  f("text_Lock", text_Lock);
  f("lockCard", lockCard);
  f("text_Open", text_Open);
  f("grid", grid);
  f("cell", cell);
  f("columns", columns);
  f("playedColor", playedColor);
  f("nextColor", nextColor);
  f("lockedColor", lockedColor);
  f("starOn", starOn);
  f("starOff", starOff);
}

ChapterPanel* ChapterPanel::Of(World& world) {
  const std::vector<ChapterPanel*> panels = world.FindAll<ChapterPanel>();
  return panels.empty() ? nullptr : panels.front();
}

// The first time it opens on the chapter of the list's level; later on the
// chapter last looked at.
void ChapterPanel::OnShow() {
  BasePanel::OnShow();
  Init();
  // A negative page means that none has been chosen yet. ChapterOf may answer -1 for a level of no
  // chapter, which becomes the first page.
  if (_page < 0) {
    const MapManager* maps = MapManager::Instance(world()).get();
    const ChapterBook* book = ChapterBook::Instance(world()).get();
    _page = maps && book ? std::max(0, book->ChapterOf(maps->currentIndex())) : 0;
  }
  Fill();
}

void ChapterPanel::Init() {
  // OnShow calls this every time; without the guard each showing would add another listener, and
  // one tap would turn several pages.
  if (_bound) return;
  _bound = true;
  panel::Listen(btn_Back, this, &ChapterPanel::Back);
  // The listeners hold a reference and not a bare pointer, and test it when called, as the panel
  // may be gone by then.
  Ref<ChapterPanel> self(this);
  if (btn_Prev) btn_Prev->AddListener([self] {
      if (ChapterPanel* p = self.get()) p->Turn(-1);
    });
  if (btn_Next) btn_Next->AddListener([self] {
      if (ChapterPanel* p = self.get()) p->Turn(1);
    });
}

void ChapterPanel::ShowChapter(int32_t chapter) {
  _page = chapter;
  Fill();
}

void ChapterPanel::Back() {
  panel::PlayClick(world());
  panel::ChangeTo(world(), &UIManager::startPanel);
}

void ChapterPanel::Turn(int32_t by) {
  panel::PlayClick(world());
  // Adds without a range check, since Fill clamps the page.
  ShowChapter(_page + by);
}

// The list's own next level is started as START starts it; any other level
// the map offers is a mode of its own.
void ChapterPanel::Pick(int32_t mapIndex) {
  const ChapterBook* book = ChapterBook::Instance(world()).get();
  const MapManager* maps = MapManager::Instance(world()).get();
  UIManager* ui = UIManager::Instance(world()).get();
  // A pick is ignored while a mode is running.
  if (!book || !maps || !ui || PlayModes::Of(world()).mode()) return;
  // Tested before Playable, so the list's own level can be started whatever the chapter rules say;
  // FillCell makes the same exception.
  if (mapIndex == maps->currentIndex()) {
    if (ui->startPanel) ui->startPanel->ClickStart();
    return;
  }
  // Asked again here because the button's state dates from the last Fill.
  if (!book->Playable(mapIndex)) return;
  panel::PlayClick(world());
  PlayModes::Of(world()).Enter(world(), std::make_unique<ChapterPlay>(mapIndex));
}

void ChapterPanel::Fill() {
  const ChapterBook* book = ChapterBook::Instance(world()).get();
  const std::vector<ChapterBook::Span> spans = book ? book->Spans() : std::vector<ChapterBook::Span>{};
  if (spans.empty()) return;
  _page = std::clamp(_page, 0, int32_t(spans.size()) - 1);
  const ChapterBook::Span span = spans[size_t(_page)];
  // The last span runs to the end of the list, so its end is the number of levels: 25 levels make
  // 75 stars in all.
  const int32_t listCount = spans.back().end;
  Localize(text_Total.get(), "star_total",
           {{"n", std::to_string(book->StarTotal())}, {"of", std::to_string(3 * listCount)}});
  Localize(text_Chapter.get(), "chapter", {{"n", std::to_string(_page + 1)}});
  Localize(text_ChapterName.get(), book->chapters[span.entry].title);
  Localize(text_ChapterStars.get(), "star_total",
           {{"n", std::to_string(book->StarsIn(_page))}, {"of", std::to_string(3 * span.count())}});
  const bool open = book->Open(_page);
  if (Object* card = lockCard.get()) card->SetActive(!open);
  if (Text* how = text_Open.get()) how->object().SetActive(open);
  if (Text* lock = text_Lock.get()) {
    // The page counts from 0, so passed as it is it reads as the number of the chapter before: the
    // third chapter, page 2, names chapter 2. The first chapter is always open, so 0 is never
    // shown here.
    const int32_t stars = book->chapters[span.entry].stars;
    if (!open && stars > 0)
      Localize(lock, "chapter_locked_stars", {{"n", std::to_string(_page)}, {"stars", std::to_string(stars)}});
    else if (!open)
      Localize(lock, "chapter_locked", {{"n", std::to_string(_page)}});
  }
  if (btn_Prev) btn_Prev->object().SetActive(_page > 0);
  if (btn_Next) btn_Next->object().SetActive(_page + 1 < int32_t(spans.size()));
  LayOut(size_t(span.count()));
  const MapManager* maps = MapManager::Instance(world()).get();
  // Without a MapManager this is -1, which matches no cell.
  const int32_t next = maps ? maps->currentIndex() : -1;
  for (int32_t i = 0; i < span.count(); ++i)
    if (Object* c = _cells[size_t(i)].get()) FillCell(*c, span.first + i, next);
}

void ChapterPanel::FillCell(Object& c, int32_t mapIndex, int32_t next) {
  const ChapterBook* book = ChapterBook::Instance(world()).get();
  c.name = "btn_Level" + std::to_string(mapIndex);
  const bool played = book->Played(mapIndex);
  const bool playable = mapIndex == next || book->Playable(mapIndex);
  const int32_t stars = book->Stars(mapIndex);
  SetColor(&c, played ? playedColor : playable ? nextColor : lockedColor);
  if (Object* number = ChildNamed(c, "Number")) {
    if (Text* t = number->Get<Text>()) t->text = std::to_string(mapIndex + 1);
    // Dark on a played cell, the same dark but faint on a locked one, white on a level that can be
    // started but has not been played.
    SetColor(number, played || !playable ? Color(0.16f, 0.16f, 0.2f, played ? 1.f : 0.45f) : Color(1.f));
  }
  for (int32_t s = 0; s < 3; ++s)
    if (Object* star = ChildNamed(c, "Star" + std::to_string(s))) {
      // An unplayed level hides its stars; a played one shows all three, so with 1 star won Star0
      // is lit and the other two are dimmed.
      star->SetActive(played);
      SetColor(star, s < stars ? starOn : starOff);
    }
  if (Button* b = c.Get<Button>()) {
    // Cells are reused from page to page, and a listener left from before would also pick the
    // level the cell used to show.
    b->RemoveAllListeners();
    Ref<ChapterPanel> self(this);
    b->AddListener([self, mapIndex] {
      if (ChapterPanel* p = self.get()) p->Pick(mapIndex);
    });
    b->interactable = playable;
  }
}

// As many cells as the chapter has levels, in rows of `columns` from the
// top of the grid's rect (the last row centred), as large as it lets them be.
void ChapterPanel::LayOut(size_t count) {
  Object* g = grid.get();
  const Object* proto = cell.get();
  if (!g || !proto) return;
  while (_cells.size() < count) {
    Object& c = world().Instantiate(*proto, g);
    c.SetActive(true);
    _cells.emplace_back(c);
  }
  // Surplus cells go from the back, so the ones kept stay in order; a reference may already be
  // empty, hence the test.
  while (_cells.size() > count) {
    if (Object* c = _cells.back().get()) world().Destroy(*c);
    _cells.pop_back();
  }
  const RectTransform* area = g->Get<RectTransform>();
  const Vec2 size = area ? area->sizeDelta : Vec2(900.f);
  const int32_t cols = std::max(1, columns);
  // Rounds up, so 12 levels in 5 columns take 3 rows. At least one row is kept so that the
  // division below never meets zero.
  const int32_t rows = std::max(1, int32_t((count + size_t(cols) - 1) / size_t(cols)));
  // One pitch for both directions keeps the cells evenly spaced: an area of 900 by 900 with 5
  // columns and 3 rows gives min(180, 300) = 180.
  const float pitch = std::min(size.x / float(cols), size.y / float(rows));  // rows: at most what fits
  for (size_t i = 0; i < count; ++i) {
    Object* c = _cells[i].get();
    RectTransform* rt = c ? c->Get<RectTransform>() : nullptr;
    if (!rt) continue;
    const int32_t row = int32_t(i) / cols, col = int32_t(i) % cols;
    // The last row may be short: with 12 levels in 5 columns, row 2 holds 12 - 10 = 2 cells.
    const int32_t inRow = std::min<int32_t>(cols, int32_t(count) - row * cols);
    // Measured from the middle of the area. At a pitch of 180 those 2 cells lie at x = -90 and 90,
    // and the first row at y = 450 - 90 = 360.
    rt->anchoredPosition = Vec2((float(col) - float(inRow - 1) * 0.5f) * pitch,
                                size.y * 0.5f - (float(row) + 0.5f) * pitch);
    const float side = pitch * kChapterCellShare;
    // The cell is scaled, not resized, so its number and stars grow with it: a width of 100 and a
    // side of 154.8 give 1.548. The lower bound of 1 keeps a zero width from dividing.
    c->transform().SetLocalScale(Vec3(side / std::max(1.f, rt->sizeDelta.x)));
  }
}

}  // namespace tare
