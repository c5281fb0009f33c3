// The game's hooks into the platform: component classes, the driver's name
// aliases and the game's part of the driver's `state` answer. The content
// checker's rules live with the tools (tools/checker) and are hooked in by the
// desktop binary.

#include "game/Game.h"

#include "game/access/AccessOptions.h"
#include "game/access/AccessView.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/core/Stars.h"
#include "game/editor/Links.h"
#include "game/feedback/Cues.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/DailyPanel.h"
#include "game/modes/LevelMaker.h"
#include "game/modes/MakerJob.h"
#include "game/modes/ListDoneCard.h"
#include "game/modes/PlayModes.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/HintView.h"
#include "game/ui/Language.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/Tutor.h"
#include "game/ui/UIManager.h"

namespace tare {

namespace {

using nlohmann::json;

json Vec(Vec3 v) {
  return json::array({v.x, v.y, v.z});
}
json Col(Color c) {
  return json::array({c.r, c.g, c.b, c.a});
}

// ObjectScreenPoint fills p and reports success. When it fails, p is not used and the nullptr
// converts to a JSON null, so a reader can tell "no screen point" from a real point at [0, 0].
json ScreenOf(World& world, Object& o) {
  Vec2 p;
  if (!ObjectScreenPoint(world, o, &p)) return nullptr;
  return json::array({p.x, p.y});
}

json LevelState(World& world) {
  json level{
      {"number", nullptr}, {"map", nullptr}, {"count", 0}, {"target", nullptr}, {"solution", json::array()}};
  if (UIManager* ui = UIManager::Instance(world).get()) level["number"] = ui->GetLevel();
  if (MapManager* maps = MapManager::Instance(world).get()) {
    level["map"] = maps->currentIndex();
    level["count"] = maps->maps.size();
    if (Map* current = maps->currentMap.get()) {
      level["target"] = current->passLevelCondition;
      level["solution"] = current->solution;
    }
  }
  return level;
}

json ScaleState(World& world) {
  json scale{{"visible", false},
             {"broken", false},
             {"display", nullptr},
             {"color", nullptr},
             {"props", json::array()}};
  if (OverManager* over = OverManager::Instance(world).get())
    if (Object* brokenScale = over->electronicScale_Broken.get())
      scale["broken"] = brokenScale->activeInHierarchy();
  GameManager* gm = GameManager::Instance(world).get();
  ElectronicScale* es = gm ? gm->electronicScale.get() : nullptr;
  if (!es) return scale;
  scale["visible"] = es->object().activeInHierarchy();
  if (Text* display = es->weightText.get()) {
    scale["display"] = display->text;
    scale["color"] = Col(display->color);
  }
  for (const Ref<Prop>& p : es->props)
    if (p) scale["props"].push_back(p->object().name);
  return scale;
}

json HeldState(World& world) {
  GameManager* gm = GameManager::Instance(world).get();
  PlayerOperation* player = gm ? gm->player.get() : nullptr;
  Prop* held = player ? player->prop.get() : nullptr;
  return held ? json(held->object().Path()) : json(nullptr);
}

// Every object carrying a prop component, active or not, in scene order.
json PropsState(World& world) {
  // A default json value is null, so starting from an explicit array makes a scene without props
  // answer [].
  json props = json::array();
  world.ForEachObject([&](Object& o) {
    Prop* p = o.Get<Prop>();
    if (!p) return;
    // Each inner list is a pair that starts with a string, which is what makes nlohmann build an
    // object here and not an array of arrays.
    props.push_back({{"path", o.Path()},
                     {"name", o.name},
                     {"class", p->TypeName()},
                     {"active", o.activeInHierarchy()},
                     {"weight", p->weight},
                     {"minWeight", p->minWeight},
                     {"maxWeight", p->maxWeight},
                     {"isOnScale", p->isOnScale},
                     {"isCanMove", p->isCanMove},
                     {"position", Vec(o.transform().position())},
                     {"screen", ScreenOf(world, o)}});
  });
  return props;
}

json SwitchState(World& world) {
  return json{{"sound", cue::SoundOn(world)}, {"vibration", cue::VibrationOn(world)}};
}

// A result view counts as shown while it is visible in the scene.
json ViewState(World& world) {
  json views{{"win", false}, {"fail", false}};
  UIManager* ui = UIManager::Instance(world).get();
  OverPanel* over = ui ? ui->overPanel.get() : nullptr;
  if (!over) return views;
  auto shown = [&](size_t index) {
    Object* view = index < over->overPanels.size() ? over->overPanels[index].get() : nullptr;
    return view && view->activeInHierarchy();
  };
  views["fail"] = shown(0);
  views["win"] = shown(1);
  return views;
}

// The hint on show, as `drag` takes it, or null.
json HintState(World& world) {
  UIManager* ui = UIManager::Instance(world).get();
  MainPanel* panel = ui ? ui->mainPanel.get() : nullptr;
  const HintView* hint = panel ? panel->hintView.get() : nullptr;
  if (!hint || !hint->showingMove()) return nullptr;
  return json::array({hint->shownMove().first, hint->shownMove().second});
}

void FillState(World& world, json& j) {
  j["state"] = StateName(GameState::Of(world).CurrentState);
  UIManager* ui = UIManager::Instance(world).get();
  BasePanel* top = ui ? ui->Top() : nullptr;
  j["panel"] = top ? json(top->TypeName()) : json(nullptr);
  j["level"] = LevelState(world);
  j["scale"] = ScaleState(world);
  j["held"] = HeldState(world);
  j["props"] = PropsState(world);
  j["switches"] = SwitchState(world);
  j["views"] = ViewState(world);
  j["hint"] = HintState(world);
  // The game's own way of playing in play (null: the main list's).
  j["mode"] = PlayModes::Of(world).State();
}

}  // namespace

GameHooks MakeGameHooks() {
  GameHooks hooks;
  hooks.registerComponents = RegisterGameComponents;
  hooks.sceneFile = "scene.json";
  hooks.clipRecipes = "audio/cues.json";
  hooks.musicScore = "audio/music.json";
  hooks.fillState = FillState;
  hooks.fillAccess = FillAccess;
  hooks.addMaterials = AddGameMaterials;
  hooks.aliases = {{"scale", "ElectronicScale"}};
  // The settings hold the level index and the level counter only; the rest
  // of what the game keeps is progress, of which the best stars of every
  // level and every kind of move taught are never among the keys a crowded
  // store loses.
  hooks.storedKeys = {DataManager::playerPrefabs_Map, DataManager::playerPrefabs_Level};
  hooks.progressKeys = {std::string(stars::kKeyPrefix) + "*", std::string(Tutor::kTaughtPrefix) + "*",
                        ChapterBook::kReachedKey, ChapterBook::kLoopedKey, ListDoneCard::kShownKey,
                        AccessOptions::kKeyFamily, "daily/*", "endless/*"};
  // The string tables are read once the scene is there; a window follows the
  // system's language, a headless run speaks English unless asked.
  hooks.afterLoad = [](World& world, const LaunchOptions& options) {
    // The level of the address the game was opened with, once the menu is up.
    if (!options.link.empty()) editor::Links::Of(world).Receive(options.link);
    Language* language = Language::Instance(world).get();
    if (!language) return;
    language->LoadTables(options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
    language->Start(options.language, !options.headless);
    if (DailyPanel* daily = DailyPanel::Of(world); daily && !options.today.empty()) daily->today = options.today;
    LevelMaker::Of(world).SetInline(options.headless);
    SetUpLevelMaker(world, options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
  };
  hooks.screenResized = [](World& world) {
    if (GameManager* gm = GameManager::Instance(world).get()) gm->ScreenResized();
  };
  return hooks;
}

}  // namespace tare
