/*
 * Builds a panel scene in the constructor and lets a test drive it frame by frame. The stored
 * level is written first, then the panels are built, then the managers that take pointers to them.
 * Launch, ToMenu and ToPlay then step the world to successive points of the start-up, each one
 * beginning with the one before it, so a test calls just one of them on a new scene. The accessors
 * below them read the outcome from the recording audio and SDK, the current map and the UI
 * manager's top panel.
 */
#pragma once
// A small game scene for the panel and scenery tests: a canvas with the six
// panels and their buttons, labels and images, the managers the panels talk
// to, a camera, a light, two decoration groups and one level template.
// Nothing runs until the first Step: the game manager's first-frame step then
// shows the loading panel and sets the level up, as at launch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/effects/BigScenery.h"
#include "game/feedback/AudioManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

namespace tare::test {

// Authored views of the fixture scene.
inline const Vec3 kMenuPos{1.f, 20.f, -5.f};
inline const Vec3 kPlayPos{10.f, 14.f, 6.f};
inline const Vec3 kMenuRot{30.f, 20.f, 0.f};
inline const Vec3 kPlayRot{48.f, 0.f, 0.f};
inline const Vec3 kMenuLight{50.f, -30.f, 0.f};
inline const Vec3 kPlayLight{60.f, 10.f, 0.f};
// Differs from both the menu and the play position on every axis, so a test can tell whether the
// scenery has moved the camera.
inline const Vec3 kCameraStart{9.93f, 16.5f, 3.4f};

// The raw pointers own nothing: they point at objects and components created in `world`. The two
// build steps set all of them, so none is null once the constructor returns.
class PanelScene {
 public:
  World world;
  Object* canvas = nullptr;
  Object* managers = nullptr;
  Object* camera = nullptr;
  Object* light = nullptr;
  Object* menuDeco = nullptr;
  Object* playDeco = nullptr;

  UIManager* ui = nullptr;
  AudioManager* audio = nullptr;
  GameManager* game = nullptr;
  MapManager* maps = nullptr;
  BigScenery* scenery = nullptr;

  LoadingPanel* loading = nullptr;
  StartPanel* start = nullptr;
  SettingPanel* setting = nullptr;
  MainPanel* main = nullptr;
  OverPanel* over = nullptr;
  BigSceneryPanel* cover = nullptr;
  Image* coverImage = nullptr;

  // `authoredMusic` / `authoredVibrate`: the switches' authored values.
  explicit PanelScene(int32_t storedLevel = 0, bool authoredMusic = false, bool authoredVibrate = false) {
    // Stored before any component exists, so whatever reads the level during start-up already
    // finds this value.
    world.settings().SetInt(DataManager::playerPrefabs_Level, storedLevel);
    // Must come before BuildSceneAndManagers, which copies the panel pointers and `coverImage`
    // into the managers; in the other order it would copy nulls.
    BuildPanels(authoredMusic, authoredVibrate);
    BuildSceneAndManagers();
  }

  // Runs the launch frame: loading panel, state Prepare, first level set-up.
  void Launch() { Step(world, 1); }
  // Launch, then the loading panel's 3 s, leaving the start panel visible.
  void ToMenu() {
    Launch();
    // The extra 0.1 s takes the clock clearly past the 3 s mark, so the result does not hang on
    // rounding in the summed frame times.
    StepSeconds(world, 3.1);
  }
  // From the menu, the start button and the 1 s transition: main panel, Start.
  void ToPlay() {
    ToMenu();
    start->btn_ClickStart->Click();
    StepSeconds(world, 1.1);
  }

  // A cast to a reference throws std::bad_cast if the world's audio is not the recording one, so a
  // wrong set-up fails here rather than later through a null pointer.
  RecordingAudio& recording() { return dynamic_cast<RecordingAudio&>(world.audio()); }
  std::vector<std::string> played() { return recording().Played(); }
  RecordingSdk& sdk() { return dynamic_cast<RecordingSdk&>(world.services().sdk()); }
  // Flattens each event to one line a test can compare whole: event "e" with parameters a=1 and
  // b=2 becomes "e a=1 b=2".
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const AnalyticsEvent& e : sdk().events) {
      std::string line = e.event;
      for (const auto& [key, value] : e.params) line += " " + key + "=" + value;
      out.push_back(line);
    }
    return out;
  }
  // Null until the map manager has a current map, so check it before use.
  Object* level() const { return maps->currentMap ? &maps->currentMap->object() : nullptr; }
  // Relies on BuildPanels putting the target label directly under "TargetBadge".
  Object* badge() const { return main->text_TargetScore->object().parent(); }
  BasePanel* top() const { return ui->Top(); }
  std::string topName() const { return ui->Top() ? ui->Top()->object().name : "none"; }

 private:
  Object& Ui(const char* name, Object& parent) {
    Object& o = world.CreateObject(name, &parent);
    o.Add<RectTransform>();
    return o;
  }
  // Panels start hidden: the UI manager shows them.
  template <class T>
  T& Panel(const char* name) {
    // Hidden before the panel component is added, because its buttons and images are filled in
    // only after this returns. `canvas` must already be set.
    Object& o = world.CreateObject(name, canvas);
    o.SetActive(false);
    o.Add<RectTransform>();
    return o.Add<T>();
  }
  Button* Btn(const char* name, Object& parent) {
    Object& o = Ui(name, parent);
    o.Add<Image>();
    return &o.Add<Button>();
  }
  Image* Img(const char* name, Object& parent) { return &Ui(name, parent).Add<Image>(); }
  Text* Label(const char* name, Object& parent) { return &Ui(name, parent).Add<Text>(); }

  void BuildPanels(bool authoredMusic, bool authoredVibrate) {
    canvas = &world.CreateObject("Canvas");
    canvas->Add<Canvas>();
    canvas->Add<RectTransform>();

    loading = &Panel<LoadingPanel>("LoadingPanel");
    loading->logo = Img("logo", loading->object());
    loading->logo->color.a = 0.2f;

    start = &Panel<StartPanel>("StartPanel");
    start->btn_ClickStart = Btn("btn_ClickStart", start->object());
    start->btn_Setting = Btn("btn_Setting", start->object());
    start->image_Hand = Img("image_Hand", start->object());
    start->text_Level = Label("text_Level", start->object());

    setting = &Panel<SettingPanel>("SettingPanel");
    setting->btn_Back = Btn("btn_Back", setting->object());
    // In this and the two sprite pairs below, index 0 is the off picture and index 1 the on
    // picture.
    setting->sprite_Switch = {"switch_off", "switch_on"};
    setting->image_Music = Img("image_Music", setting->object());
    setting->btn_MusicSwitch = Btn("btn_MusicSwitch", setting->object());
    setting->sprite_Music = {"music_off", "music_on"};
    setting->isPlayMusic = authoredMusic;
    setting->image_Vibrae = Img("image_Vibrae", setting->object());
    setting->btn_VibrateSwitch = Btn("btn_VibrateSwitch", setting->object());
    setting->sprite_Virbate = {"vibrate_off", "vibrate_on"};
    setting->isPlayVirbate = authoredVibrate;

    main = &Panel<MainPanel>("MainPanel");
    main->btn_Back = Btn("btn_Back", main->object());
    main->btn_Replay = Btn("btn_Replay", main->object());
    main->btn_ClickStart = Btn("btn_ClickStart", main->object());
    Object& badgeObject = Ui("TargetBadge", main->object());
    main->text_TargetScore = Label("text_TargetScore", badgeObject);

    over = &Panel<OverPanel>("OverPanel");
    Object& failView = Ui("overPanels0", over->object());
    Object& winView = Ui("overPanels1", over->object());
    // Index 0 is the fail view and index 1 the win view; `btn_Replays` keeps the same order, and
    // only the win view has a next-level button.
    over->overPanels = {ObjRef(failView), ObjRef(winView)};
    over->btn_Replays = {Btn("btn_Replays0", failView), Btn("btn_Replays1", winView)};
    over->btn_NextLevel = Btn("btn_NextLevel", winView);

    // The cover image sits on the scenery panel's own object.
    cover = &Panel<BigSceneryPanel>("BigSceneryPanel");
    coverImage = &cover->object().Add<Image>();
  }

  void BuildSceneAndManagers() {
    camera = &world.CreateObject("Main Camera");
    camera->transform().SetPosition(kCameraStart);
    Camera& cam = camera->Add<Camera>();
    light = &world.CreateObject("Directional Light");
    menuDeco = &world.CreateObject("MenuDecoration");
    playDeco = &world.CreateObject("PlayDecoration");

    Object& scaleObject = world.CreateObject("ElectronicScale");
    ElectronicScale& scale = scaleObject.Add<ElectronicScale>();
    scale.weightText = Label("weightText", scaleObject);
    Object& broken = world.CreateObject("ElectronicScale_Broken");

    Object& levelTemplate = world.CreateTemplate("Level");
    levelTemplate.Add<Map>().passLevelCondition = 500;

    managers = &world.CreateObject("Managers");
    ui = &managers->Add<UIManager>();
    ui->loadingPanel = loading;
    ui->startPanel = start;
    ui->settingPanel = setting;
    ui->mainPanel = main;
    ui->overPanel = over;
    // The UI manager takes the panel component, while the scenery's field of the same name takes
    // the Image on the same object.
    ui->bigSceneryPanel = cover;

    // Created before the game manager: its first-frame step must run first.
    audio = &managers->Add<AudioManager>();
    AudioType button;
    // Clip and name are the same string, so a logged clip can be compared directly with the
    // DataManager constant.
    button.clip = DataManager::audio_Button;
    button.name = DataManager::audio_Button;
    audio->audioTypes = {button};

    maps = &managers->Add<MapManager>();
    // Both entries are the same template, so the list has two levels and either one has the target
    // 500.
    maps->maps = {levelTemplate.Get<Map>(), levelTemplate.Get<Map>()};
    maps->noJoinInCirc = 1;
    managers->Add<OverManager>().electronicScale_Broken = broken;

    Object& sceneryObject = world.CreateObject("BigScenery");
    scenery = &sceneryObject.Add<BigScenery>();
    // In the position and rotation lists, index 0 is the menu view and index 1 the play view; keep
    // all three in step.
    scenery->cameraPos = {kMenuPos, kPlayPos};
    scenery->cameraRotate = {kMenuRot, kPlayRot};
    scenery->directionalLight = light;
    scenery->lightRotate = {kMenuLight, kPlayLight};
    scenery->startPanelObj = {ObjRef(menuDeco)};
    scenery->mainPanelObj = {ObjRef(playDeco)};
    scenery->bigSceneryPanel = coverImage;

    Object& input = world.CreateObject("PlayerOperation");
    PlayerOperation& player = input.Add<PlayerOperation>();

    // Added after the other managers. Its fields can be set after the Add because no frame runs
    // before the first Step.
    game = &managers->Add<GameManager>();
    game->mCamera = &cam;
    game->player = &player;
    game->electronicScale = &scale;
    game->bigScenery = scenery;
  }
};

// The tolerance holds for each axis, not for the distance: 0.0009 off on all three axes passes,
// though the points are about 0.0016 apart.
inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q included).
inline void ExpectRotation(Quat actual, Vec3 expectedEuler) {
  // For unit quaternions the absolute dot product is the cosine of half the angle between them, so
  // 1e-4 lets through a difference of about 1.6 degrees.
  EXPECT_NEAR(std::abs(glm::dot(actual, QuatFromEuler(expectedEuler))), 1.f, 1e-4f);
}

}  // namespace tare::test
