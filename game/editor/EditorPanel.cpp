/*
 * Runs the level editor's screen: buttons and drags change a draft held by the session, and the
 * panel redraws from the session's verdict. An edit goes through one path, where a handler calls
 * the session and Edited then stores the draft's code, replaces the copy on the table and
 * refreshes the texts. The copy is only a picture of the draft; its children are matched to the
 * draft's props by index. OnShow hides the level in play, and Back or Test makes it active again.
 * Test, Share and Save act only on a playable verdict.
 */
#include "game/editor/EditorPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/generator/CanonicalJson.h"
#include "game/editor/DraftLevel.h"
#include "game/editor/LevelShelf.h"
#include "game/editor/LinkPlay.h"
#include "game/editor/Links.h"
#include "game/effects/BigScenery.h"
#include "game/modes/PlayModes.h"
#include "game/play/Rules.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/PanelLocal.h"

namespace tare {

namespace {

// Where the desktop's save button writes (empty: no saving, as in the browser).
struct EditorDesk : WorldExtension {
  std::string saveFolder;
};

editor::Catalogue const& EditorCatalogue(World& world) {
  return editor::Links::Of(world).catalogue(world);
}

// Switches the current level's object off or on without destroying it, so the same level is there
// on return. Without a manager or a level it does nothing.
void ShowLevelInPlay(World& world, bool show) {
  MapManager* maps = MapManager::Instance(world).get();
  if (Map* level = maps ? maps->currentMap.get() : nullptr) level->object().SetActive(show);
}

std::string EditorDecimal(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string Grams(int32_t v) {
  return std::to_string(v);
}

}  // namespace

void EditorPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_Back", btn_Back);
  f("text_Verdict", text_Verdict);
  f("text_Figures", text_Figures);
  f("btn_TargetDown", btn_TargetDown);
  f("btn_TargetUp", btn_TargetUp);
  f("text_Target", text_Target);
  f("btn_KindPrev", btn_KindPrev);
  f("btn_KindNext", btn_KindNext);
  f("text_Kind", text_Kind);
  f("btn_Add", btn_Add);
  f("btn_WeightDown", btn_WeightDown);
  f("btn_WeightUp", btn_WeightUp);
  f("text_Weight", text_Weight);
  f("btn_MinDown", btn_MinDown);
  f("btn_MinUp", btn_MinUp);
  f("btn_MaxDown", btn_MaxDown);
  f("btn_MaxUp", btn_MaxUp);
  f("text_Bounds", text_Bounds);
  f("btn_Delete", btn_Delete);
  f("btn_Test", btn_Test);
  f("btn_Share", btn_Share);
  f("btn_Save", btn_Save);
  f("step", step);
  f("chosenGlow", chosenGlow);
}

EditorPanel* EditorPanel::Of(World& world) {
  const std::vector<EditorPanel*> panels = world.FindAll<EditorPanel>();
  return panels.empty() ? nullptr : panels.front();
}

// The folder is kept per world, not per panel, so it can be set before a panel exists. OnShow
// reads it to show or hide the save button, so a change made while the panel is up shows there
// only at the next OnShow.
void EditorPanel::SetSaveFolder(World& world, std::string dir) {
  world.Extension<EditorDesk>().saveFolder = std::move(dir);
}

void EditorPanel::Init() {
  // OnShow calls this each time; without the flag every visit would add another listener, and one
  // click would then step a value several times.
  if (_bound) return;
  _bound = true;
  using P = EditorPanel;
  panel::Listen(btn_Back, this, &P::Back);
  panel::Listen(btn_Add, this, &P::Add);
  panel::Listen(btn_Delete, this, &P::Delete);
  panel::Listen(btn_Test, this, &P::Test);
  panel::Listen(btn_Share, this, &P::Share);
  panel::Listen(btn_Save, this, &P::Save);
  const Ref<EditorPanel> self(this);
  // The listener looks the panel up again at each click and does nothing if it is gone. The
  // buttons below read `step` at the click as well, not at binding.
  auto on = [self](const Ref<Button>& b, auto fn) {
    if (b)
      b->AddListener([self, fn] {
        if (EditorPanel* p = self.get()) fn(*p);
      });
  };
  on(btn_TargetDown, [](P& p) { p.Target(-p.step); });
  on(btn_TargetUp, [](P& p) { p.Target(p.step); });
  on(btn_KindPrev, [](P& p) { p.Kind(-1); });
  on(btn_KindNext, [](P& p) { p.Kind(1); });
  on(btn_WeightDown, [](P& p) { p.Weight(-p.step); });
  on(btn_WeightUp, [](P& p) { p.Weight(p.step); });
  on(btn_MinDown, [](P& p) { p.Bound(false, -p.step); });
  on(btn_MinUp, [](P& p) { p.Bound(false, p.step); });
  on(btn_MaxDown, [](P& p) { p.Bound(true, -p.step); });
  on(btn_MaxUp, [](P& p) { p.Bound(true, p.step); });
}

namespace {

// Whether the camera stands at the play view (the scenery's second pose).
bool InPlayView(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  const Camera* cam = MainCamera(world);
  // With no camera, scenery or second pose there is no transition to wait for, so the view counts
  // as reached and OnShow goes straight on.
  if (!gm || !gm->bigScenery || !cam || gm->bigScenery->cameraPos.size() < 2) return true;
  const Vec3 d = cam->object().transform().position() - gm->bigScenery->cameraPos[1];
  // The squared distance is compared, so the tolerance is 0.01 units.
  return glm::dot(d, d) < 1e-4f;
}

}  // namespace

// The play view with the draft on the table in place of the list's level,
// which the way back shows again; play stays paused, so a touch edits. From
// the menu view the scenery's transition comes first, and ends here.
void EditorPanel::OnShow() {
  BasePanel::OnShow();
  Init();
  if (Button* save = btn_Save.get())
    save->object().SetActive(!world().Extension<EditorDesk>().saveFolder.empty());
  // The stored draft is read only on the first show. Later shows keep the session as it is, so
  // coming back from a test does not lose the selection or the edits. With nothing stored, the
  // draft starts empty with a target of 100.
  if (!_loaded) {
    _loaded = true;
    editor::Draft draft{100, {}};
    const std::string kept = world().progress().GetText(kDraftKey);
    if (!kept.empty()) editor::DecodeDraft(kept, &draft);
    _session.Reset(world(), EditorCatalogue(world()), draft);
  }
  GameState::Of(world()).GamePause();
  GameManager* gm = GameManager::Instance(world()).get();
  // Nothing is drawn on this pass. The callback asks for this same panel again once the scenery is
  // done, and looks the panel up anew in case it went away meanwhile.
  if (!InPlayView(world()) && gm && gm->bigScenery) {
    const Ref<EditorPanel> self(this);
    gm->bigScenery->Hide([self] {
      EditorPanel* p = self.get();
      UIManager* ui = p ? UIManager::Instance(p->world()).get() : nullptr;
      if (ui) ui->ChangeUIPanel(p->object());
    });
    return;
  }
  ShowLevelInPlay(world(), false);
  ShowDraft();
  ShowTexts();
}

// Only the copy and the drag end here; the session keeps the draft. Clearing `_held` stops a drag
// cut short by the panel change from resuming at the next show.
void EditorPanel::OnHide() {
  if (Object* shown = _shown.get()) world().Destroy(*shown);
  _shown = ObjRef();
  _held = -1;
  BasePanel::OnHide();
}

void EditorPanel::Back() {
  panel::PlayClick(world());
  UIManager* ui = UIManager::Instance(world()).get();
  GameManager* gm = GameManager::Instance(world()).get();
  // Checked before anything changes, so without a start panel to go to, the editor stays up with
  // its draft still on the table.
  if (!ui || !ui->startPanel) return;
  ShowLevelInPlay(world(), true);
  if (gm && gm->bigScenery)
    gm->bigScenery->Show(&ui->startPanel->object());
  else
    ui->ChangeUIPanel(ui->startPanel->object());
}

void EditorPanel::Target(int32_t by) {
  _session.SetTarget(world(), EditorCatalogue(world()), _session.draft().target + by);
  Edited();
}

void EditorPanel::Kind(int32_t by) {
  const int n = int(EditorCatalogue(world()).kinds().size());
  if (n == 0) return;
  // The second `+ n` keeps the index from going negative: with 5 kinds, stepping back from 0 gives
  // (-1 % 5 + 5) % 5 = 4.
  _kindIndex = ((_kindIndex + by) % n + n) % n;
  ShowTexts();
}

void EditorPanel::Add() {
  const auto& kinds = EditorCatalogue(world()).kinds();
  if (_kindIndex < 0 || _kindIndex >= int(kinds.size())) return;
  _session.Add(world(), EditorCatalogue(world()), kinds[size_t(_kindIndex)].id);
  Edited();
}

void EditorPanel::Weight(int32_t by) {
  if (const editor::DraftProp* p = _session.selectedProp())
    _session.SetWeight(world(), EditorCatalogue(world()), p->weight + by);
  Edited();
}

// `max` picks which bound moves. With no prop chosen nothing is changed, stored or redrawn.
void EditorPanel::Bound(bool max, int32_t by) {
  const editor::DraftProp* p = _session.selectedProp();
  if (!p) return;
  if (max)
    _session.SetMax(world(), EditorCatalogue(world()), p->maxWeight + by);
  else
    _session.SetMin(world(), EditorCatalogue(world()), p->minWeight + by);
  Edited();
}

void EditorPanel::Delete() {
  _session.Remove(world(), EditorCatalogue(world()));
  Edited();
}

// The level as it stands, played in a mode of its own that leads back here.
void EditorPanel::Test() {
  panel::PlayClick(world());
  if (!_session.verdict().playable()) return;
  editor::Links& links = editor::Links::Of(world());
  // The code is judged again through Links because the mode is built from `links.levelCode()`, not
  // from the session. Both early returns come before the level in play is made active, so a
  // refused test leaves the table as it was.
  const editor::LinkAnswer answer = links.Judge(world(), _session.Code());
  if (!answer.playable) return;
  ShowLevelInPlay(world(), true);
  PlayModes::Of(world()).Enter(world(), std::make_unique<editor::LinkPlay>("test", links.levelCode()));
}

void EditorPanel::Share() {
  panel::PlayClick(world());
  if (!_session.verdict().playable()) return;
  const std::string code = _session.Code();
  // Kept on the shelf before sharing starts, so the level is recorded whatever becomes of the
  // share.
  editor::LevelShelf::Keep(world().progress(), editor::LevelShelf::kMadeKey, code);
  editor::Links& links = editor::Links::Of(world());
  links.Share(world(), links.Address(world(), code));
}

// A content file in the canonical form, with the solver's shortest win as
// its recorded solution: the same file a designer writes by hand.
void EditorPanel::Save() {
  panel::PlayClick(world());
  const std::string& folder = world().Extension<EditorDesk>().saveFolder;
  if (folder.empty() || !_session.verdict().playable()) return;
  std::string error;
  const nlohmann::ordered_json doc = editor::DraftDocument(_session.draft(), EditorCatalogue(world()),
                                                           _session.verdict().analysis.shortest, &error);
  if (doc.is_null()) return;
  std::error_code ec;
  // The error code is not looked at here: if the folder cannot be made, opening the file fails and
  // the stream test below reports it.
  std::filesystem::create_directories(folder + "/levels", ec);
  std::string file;
  // Takes the lowest free number: with made_1 and made_3 present, the new file is made_2.
  for (int n = 1; n < 10000; ++n) {
    file = folder + "/levels/made_" + std::to_string(n) + ".json";
    if (!std::filesystem::exists(file, ec)) break;
  }
  std::ofstream out(file, std::ios::binary);
  out << generator::CanonicalJson(doc);
  // Closed before the test, because buffered text may reach the disk only now and a failed write
  // shows in the stream state only afterwards.
  out.close();
  if (!out) {
    LogError("editor: could not write " + file + "; check that the folder is writable");
    return;
  }
  _savedFile = file;
  world().services().log().Record("level saved", {{"file", file}});
  if (Text* t = text_Figures.get()) t->text = file;
}

void EditorPanel::Edited() {
  // Stored at each edit rather than on leaving, so OnShow can restore the latest draft in a later
  // run.
  world().progress().SetText(kDraftKey, _session.Code());
  ShowDraft();
  ShowTexts();
}

// The judged template's copy on the table, in place of the one before.
void EditorPanel::ShowDraft() {
  if (Object* shown = _shown.get()) {
    // Switched off first so that the old copy does not stand among the new props, whenever Destroy
    // takes effect.
    shown->SetActive(false);
    world().Destroy(*shown);
  }
  _shown = ObjRef();
  // A copy is made because dragging moves its children directly, and the verdict's own level must
  // keep its positions. If the verdict has no level, the table stays empty.
  if (Object* level = _session.verdict().level.get()) _shown = ObjRef(&world().Instantiate(*level));
  MarkChosen();
}

// The chosen prop glows, so the weight and bounds below read as its own.
void EditorPanel::MarkChosen() {
  Object* shown = _shown.get();
  if (!shown) return;
  const std::vector<Object*>& kids = shown->children();
  for (size_t i = 0; i < kids.size(); ++i) {
    Presentation* p = kids[i]->Get<Presentation>();
    if (!p) p = &kids[i]->Add<Presentation>();
    // Every child is written, not just the chosen one, so the glow of the previous choice is
    // cleared by the zero alpha.
    p->glow = int(i) == _session.selected() ? chosenGlow : Color(1.f, 1.f, 1.f, 0.f);
  }
}

void EditorPanel::ShowTexts() {
  const editor::Verdict& v = _session.verdict();
  const solver::LevelAnalysis& a = v.analysis;
  Localize(text_Verdict.get(), std::string("editor_") + editor::ProblemKey(v.problem));
  // What the solver found, fair or not; why a draft is unfair goes to the log.
  if (v.searched)
    Localize(text_Figures.get(), "editor_figures",
             {{"moves", std::to_string(a.shortest.size())},
              {"ways", std::to_string(a.shortestCount)},
              {"dead", std::to_string(a.deadEnds)},
              {"d", EditorDecimal(a.difficulty)}});
  else if (Text* t = text_Figures.get())
    t->text = "";
  Localize(text_Target.get(), "editor_target", {{"n", Grams(_session.draft().target)}});
  const auto& kinds = EditorCatalogue(world()).kinds();
  if (Text* t = text_Kind.get()) t->text = kinds.empty() ? "" : kinds[size_t(_kindIndex) % kinds.size()].name;
  const editor::DraftProp* p = _session.selectedProp();
  const editor::PropKind* k = p ? EditorCatalogue(world()).Find(p->kind) : nullptr;
  if (Text* t = text_Weight.get()) t->text = k ? k->name + "  " + Grams(p->weight) + "G" : "";
  Localize(text_Bounds.get(), "editor_bounds",
           {{"min", p ? Grams(p->minWeight) : "-"}, {"max", p ? Grams(p->maxWeight) : "-"}});
}

void EditorPanel::OnFrame() {
  if (!object().activeInHierarchy()) return;
  Drag();
}

// A press on a prop of the draft chooses it; a drag carries it over the
// table, and the lift puts it on the nearest free place of the grid.
void EditorPanel::Drag() {
  const Input& in = world().input();
  const Camera* cam = MainCamera(world());
  Object* shown = _shown.get();
  if (!cam || !shown) return;
  // A press over a button belongs to that button; without this test it could also pick up a prop
  // lying behind it.
  if (in.pointerPressed() && !ButtonAt(world(), in.pointerPosition())) {
    const Ray ray = cam->ScreenPointToRay(in.pointerPosition());
    if (const auto hit = world().physics().Raycast(ray, rules::kPickDistance, ~0u)) {
      Object* o = &hit->collider->object();
      while (o && o->parent() != shown) o = o->parent();
      const std::vector<Object*> kids = shown->children();
      const auto it = o ? std::find(kids.begin(), kids.end(), o) : kids.end();
      if (it != kids.end()) {
        _held = int(it - kids.begin());
        _session.Select(_held);
        MarkChosen();
        ShowTexts();
      }
    }
  }
  if (_held < 0) return;
  const std::vector<Object*> kids = shown->children();
  // The copy can be rebuilt with fewer props during a drag; an index past its end drops the drag.
  if (_held >= int(kids.size())) {
    _held = -1;
    return;
  }
  const Ray ray = cam->ScreenPointToRay(in.pointerPosition());
  if (std::fabs(ray.direction.y) < 1e-4f) return;
  // Finds where the ray crosses the table's height: from y = 14.5 with direction y = -0.5, t =
  // (4.5 - 14.5) / -0.5 = 20. Nearly level rays are left out above because the division would blow
  // up.
  const float t = (editor::kDraftTableY - ray.origin.y) / ray.direction.y;
  const Vec3 p = ray.origin + ray.direction * std::max(t, 0.f);
  // Moves only the picture; the session hears of the new place on release, so the draft is not
  // judged again on every frame of a drag.
  if (in.pointerHeld()) kids[size_t(_held)]->transform().SetPosition(Vec3(p.x, editor::kDraftTableY, p.z));
  if (in.pointerReleased()) {
    const int cell = CellNear(p);
    _held = -1;
    if (cell < 0 || !_session.MoveTo(world(), EditorCatalogue(world()), cell)) ShowDraft();
    Edited();
  }
}

// Compares squared distances over the whole grid. The chosen prop's own cell counts as free, so a
// short drag can fall back to where it began. Returns -1 when other props hold every cell; on a
// tie the lower cell number wins.
int EditorPanel::CellNear(Vec3 p) const {
  int best = -1;
  float bestDist = 1e9f;
  for (int c = 0; c < editor::kGridCells; ++c) {
    const editor::CellPlace place = editor::PlaceOfCell(c);
    const float d = (place.x - p.x) * (place.x - p.x) + (place.z - p.z) * (place.z - p.z);
    const int on = _session.PropOnCell(c);
    if (d < bestDist && (on < 0 || on == _session.selected())) {
      bestDist = d;
      best = c;
    }
  }
  return best;
}

}  // namespace tare
