/*
 * Watches the game once per late frame and turns changes into numbered spoken lines. Each watcher
 * compares what it sees with what it remembered and calls Say on a difference. WatchLevel runs
 * first because it resets the reading and the weights that the next two compare against. The
 * weight spoken for the scale is read from its display's text, not computed from the props.
 */
#include "game/access/Announcer.h"

#include "game/access/AccessLocal.h"
#include "game/access/AccessTree.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/ui/Language.h"
#include "game/ui/OverPanel.h"
#include "game/ui/StarRating.h"

namespace tare {

namespace {

Map* AnnouncedMap(World& world) {
  MapManager* maps = MapManager::Instance(world).get();
  return maps ? maps->currentMap.get() : nullptr;
}

// True only while the main panel is the top one, so another panel over it holds back the level and
// reading lines.
bool AnnouncerPanelUp(World& world) {
  UIManager* ui = UIManager::Instance(world).get();
  return ui && ui->Top() && ui->mainPanel && ui->Top() == static_cast<BasePanel*>(ui->mainPanel.get());
}

int32_t AnnouncedReading(World& world) {
  ElectronicScale* scale = access::Scale(world);
  const Text* display = scale ? scale->weightText.get() : nullptr;
  return display ? std::atoi(display->text.c_str()) : 0;
}

// Visits inactive objects as well, unlike the item list's walk: WatchWeights has to know which
// props were hidden before an interaction.
template <class Fn>
void AnnouncerEachProp(World& world, Fn&& fn) {
  Map* level = AnnouncedMap(world);
  if (!level) return;
  auto walk = [&](auto& self, Object& o) -> void {
    if (Prop* p = o.Get<Prop>()) fn(*p);
    for (Object* child : o.children()) self(self, *child);
  };
  walk(walk, level->object());
}

}  // namespace

void Announcer::OnLateFrame() {
  WatchLevel();
  WatchReading();
  WatchWeights();
  WatchOutcome();
}

void Announcer::Say(const std::string& text) {
  if (text.empty()) return;
  // Numbers go on rising when old lines are dropped: after 17 lines the list holds 2 to 17, so a
  // reader can tell what is new by the number.
  _said.push_back({++_count, text});
  if (_said.size() > kKept) _said.erase(_said.begin());
}

// A level set up (a replay too) is said once the main panel shows it.
void Announcer::WatchLevel() {
  Map* level = AnnouncedMap(world());
  if (!level || !AnnouncerPanelUp(world()) || level == _level.get()) return;
  _level = level;
  // Starting from "0" keeps a scale that shows 0 at the start of a level from being announced.
  _reading = _seen = "0";
  _steady = 0.f;
  _weights.clear();
  UIManager* ui = UIManager::Instance(world()).get();
  const int32_t number = ui ? ui->GetLevel() : 1;
  Say(Language::Format(
      world(), "say_level",
      {{"n", std::to_string(number)}, {"target", AccessTree::Grams(world(), level->passLevelCondition)}}));
}

// Said once the count has stopped and the number has held a moment; the
// outcome speaks for the reading that ends the level.
void Announcer::WatchReading() {
  ElectronicScale* scale = access::Scale(world());
  const Text* display = scale ? scale->weightText.get() : nullptr;
  if (!display || !AnnouncerPanelUp(world()) || !_level) return;
  // Any change of the text restarts the wait. With 0.1 second frames and the default 0.25, a
  // reading is said on the third frame counted, at about 0.3.
  if (display->text != _seen) _seen = display->text, _steady = 0.f;
  if (scale->isChange()) return;
  _steady += world().clock().deltaTime;
  // Going back to the reading said last stays silent.
  if (_steady < settleSeconds || _seen == _reading) return;
  _reading = _seen;
  const Map* level = _level.get();
  Say(Language::Format(world(), "say_reading",
                       {{"weight", AccessTree::Grams(world(), AnnouncedReading(world()))},
                        {"target", AccessTree::Grams(world(), level ? level->passLevelCondition : 0)}}));
}

// When an interaction ends, the props whose weight it changed (and those it
// brought in) are said with their new weights.
void Announcer::WatchWeights() {
  // The pause state marks a running interaction. Before it, the weights are recorded anew each
  // frame; during it, the record stays frozen; the first frame after it compares.
  const bool running = GameState::Of(world()).IsStatePause();
  if (!running && !_inInteraction) {
    _weights.clear();
    AnnouncerEachProp(world(), [&](Prop& p) {
      _weights.push_back({ObjRef(p.object()), p.weight, p.object().activeInHierarchy()});
    });
    return;
  }
  if (running) {
    _inInteraction = true;
    return;
  }
  _inInteraction = false;
  // If play has not resumed after the interaction, nothing is said about weights.
  if (!GameState::Of(world()).IsStateStart()) return;
  AnnouncerEachProp(world(), [&](Prop& p) {
    if (!p.object().activeInHierarchy()) return;
    // Silent only for a prop that was active before with the same weight. One that went from 200
    // to 150, was hidden, or is not in the record gets a line.
    for (const Known& k : _weights)
      if (k.prop.get() == &p.object() && k.active && k.weight == p.weight) return;
    Say(Language::Format(
        world(), "say_weight",
        {{"name", AccessTree::PropName(world(), p)}, {"weight", AccessTree::Grams(world(), p.weight)}}));
  });
}

void Announcer::WatchOutcome() {
  UIManager* ui = UIManager::Instance(world()).get();
  OverPanel* over = ui ? ui->overPanel.get() : nullptr;
  auto shown = [&](size_t i) {
    Object* view = over && i < over->overPanels.size() ? over->overPanels[i].get() : nullptr;
    return view && view->activeInHierarchy();
  };
  // Entry 0 of the panels is the failure view and entry 1 the win view; a missing entry counts as
  // not shown.
  const bool win = shown(1), fail = shown(0);
  const Map* level = _level.get();
  const int32_t target = level ? level->passLevelCondition : 0;
  const int32_t total = AnnouncedReading(world());
  if (win && !_winShown) {
    int32_t stars = 0;
    for (StarRating* rating : world().FindAll<StarRating>()) stars = rating->stars();
    Say(Language::Format(
        world(), "say_win",
        {{"weight", AccessTree::Grams(world(), total)},
         {"stars", Language::Format(world(), "say_stars", {{"n", std::to_string(stars)}}, stars)}}));
  }
  // Said on the frame the view appears, not while it stays. A display of 230 against a target of
  // 200 gives 30 over.
  if (fail && !_failShown)
    Say(Language::Format(world(), "say_fail",
                         {{"weight", AccessTree::Grams(world(), total)},
                          {"over", AccessTree::Grams(world(), total - target)},
                          {"target", AccessTree::Grams(world(), target)}}));
  // Stored every frame, so a view that closes and opens again is announced again.
  _winShown = win;
  _failShown = fail;
}

}  // namespace tare
