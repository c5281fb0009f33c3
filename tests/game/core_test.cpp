// Game flow: aspect classes, manager registration, level set-up, stored
// progress, analytics and the two endings, on a small scene built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/DeviceInfo.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/effects/BigScenery.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

void ResetGlobals() {}

// The object is made in the parent's own world, so no world has to be passed. The caller gets the
// component and reaches the object through object().
template <class T>
T& Make(Object& parent, const char* name) {
  return parent.world().CreateObject(name, &parent).Add<T>();
}

// A panel starts hidden, as authored; the panel stack shows it.
template <class T>
T& Panel(Object& canvas, const char* name) {
  T& p = Make<T>(canvas, name);
  // Clears the panel's own active flag, so showing the scene root later does not show the panel
  // too.
  p.object().SetActive(false);
  return p;
}

// The game scene in miniature: every manager, the panels with all their
// references, the scale and its broken twin, and `templates` level templates
// (template i has the target 100 * (i + 1)). Everything hangs under one root
// that stays hidden until Activate(), so references are set
// before any creation step runs, as the content loader does.
struct CoreScene {
  // Owns the objects the pointers below lead to. Those pointers are plain shortcuts and must not
  // be used once their object has been destroyed.
  World world;
  Object* root = nullptr;
  AudioManager* audio = nullptr;
  GameManager* gm = nullptr;
  MapManager* mm = nullptr;
  OverManager* om = nullptr;
  UIManager* ui = nullptr;
  ElectronicScale* scale = nullptr;
  OverPanel* overPanel = nullptr;
  Camera* camera = nullptr;
  Object* broken = nullptr;
  ParticleEffect* blast = nullptr;
  ParticleEffect* win = nullptr;
  // Kept apart from the map manager's list, so a test can clear or damage that list and fill it
  // again from here.
  std::vector<Object*> templates;

  // The default of five templates gives indices 0 to 4 with targets 100 to 500.
  explicit CoreScene(int templateCount = 5) {
    root = &world.CreateObject("Scene");
    root->SetActive(false);
    // The audio manager comes first: its first-frame step must run before
    // the game manager's.
    audio = &Make<AudioManager>(*root, "AudioManager");
    int count = 0;
    const char* const* names = DataManager::AudioNames(&count);
    for (int i = 0; i < count; ++i) {
      AudioType cue;
      // Clip and name are the same string, so Count() can search the audio log with the
      // DataManager constants.
      cue.clip = names[i];
      cue.name = names[i];
      audio->audioTypes.push_back(cue);
    }
    Make<VibrateManager>(*root, "VibrateManager");
    BuildUi();
    camera = &Make<Camera>(*root, "Camera");
    auto& player = Make<PlayerOperation>(*root, "Player");
    scale = &Make<ElectronicScale>(*root, "ElectronicScale");
    scale->weightText = &Make<Text>(scale->object(), "weightText");
    broken = &world.CreateObject("ElectronicScale_Broken", root);
    auto& scenery = Make<BigScenery>(*root, "BigScenery");
    // The three lists have two entries each, so an index that fits one fits the others.
    scenery.cameraPos = {Vec3(-5, 27, -3), Vec3(10, 16.5f, 3.4f)};
    scenery.cameraRotate = {Vec3(30, 0, 0), Vec3(48, 0, 0)};
    scenery.lightRotate = {Vec3(50, 0, 0), Vec3(60, 0, 0)};
    scenery.directionalLight = &world.CreateObject("Light", root);

    om = &Make<OverManager>(*root, "OverManager");
    om->electronicScale_Broken = broken;
    blast = &Make<ParticleEffect>(*root, "effect_Blast");
    win = &Make<ParticleEffect>(*root, "effect_Win");
    om->effect_Blast = blast;
    om->effect_Win = win;

    mm = &Make<MapManager>(*root, "MapManager");
    for (int i = 0; i < templateCount; ++i) {
      Object& t = world.CreateTemplate("Level");
      // The child shows that a level copy brings its template's children along: FirstLaunch
      // expects a childCount of 1.
      world.CreateTemplate("Table", &t);
      // The target doubles as a mark of origin. A copy with target 400 can only come from index 3,
      // since 100 * (3 + 1) = 400.
      t.Add<Map>().passLevelCondition = 100 * (i + 1);
      templates.push_back(&t);
      mm->maps.push_back(t.Get<Map>());
    }

    // Made last, so its first-frame step, which sets up the first level, comes after the audio
    // manager has made its sources.
    gm = &Make<GameManager>(*root, "GameManager");
    gm->mCamera = camera;
    gm->player = &player;
    gm->electronicScale = scale;
    gm->bigScenery = &scenery;
  }

  void BuildUi() {
    Object& canvas = world.CreateObject("Canvas", root);
    canvas.Add<Canvas>();
    auto& loading = Panel<LoadingPanel>(canvas, "LoadingPanel");
    loading.logo = &Make<Image>(loading.object(), "logo");
    auto& start = Panel<StartPanel>(canvas, "StartPanel");
    start.btn_ClickStart = &Make<Button>(start.object(), "btn_ClickStart");
    start.btn_Setting = &Make<Button>(start.object(), "btn_Setting");
    start.image_Hand = &Make<Image>(start.object(), "image_Hand");
    start.text_Level = &Make<Text>(start.object(), "text_Level");
    auto& setting = Panel<SettingPanel>(canvas, "SettingPanel");
    setting.btn_Back = &Make<Button>(setting.object(), "btn_Back");
    setting.sprite_Switch = {"switch_off", "switch_on"};
    setting.sprite_Music = {"music_off", "music_on"};
    setting.sprite_Virbate = {"vibrate_off", "vibrate_on"};
    setting.image_Music = &Make<Image>(setting.object(), "image_Music");
    setting.image_Vibrae = &Make<Image>(setting.object(), "image_Vibrae");
    setting.btn_MusicSwitch = &Make<Button>(setting.object(), "btn_MusicSwitch");
    // This picture sits on the button's own object, while image_Music and image_Vibrae are
    // separate objects under the panel.
    setting.btn_MusicSwitch->object().Add<Image>();
    setting.btn_VibrateSwitch = &Make<Button>(setting.object(), "btn_VibrateSwitch");
    setting.btn_VibrateSwitch->object().Add<Image>();
    auto& main = Panel<MainPanel>(canvas, "MainPanel");
    main.btn_Back = &Make<Button>(main.object(), "btn_Back");
    main.btn_Replay = &Make<Button>(main.object(), "btn_Replay");
    main.btn_ClickStart = &Make<Button>(main.object(), "btn_ClickStart");
    main.text_TargetScore = &Make<Text>(main.object(), "text_TargetScore");
    overPanel = &Panel<OverPanel>(canvas, "OverPanel");
    // The order matters: index 0 is the fail view and index 1 the win view, as FailView() and
    // WinView() read them. Both start hidden, so a test can see which one an ending shows.
    for (const char* view : {"overPanels0", "overPanels1"}) {
      Object& o = world.CreateObject(view, &overPanel->object());
      o.SetActive(false);
      overPanel->overPanels.push_back(o);
    }
    overPanel->btn_NextLevel = &Make<Button>(overPanel->object(), "btn_NextLevel");
    for (const char* b : {"btn_Replays0", "btn_Replays1"})
      overPanel->btn_Replays.push_back(&Make<Button>(overPanel->object(), b));
    auto& big = Panel<BigSceneryPanel>(canvas, "BigSceneryPanel");
    big.object().Add<Image>();

    ui = &Make<UIManager>(*root, "UIManager");
    ui->loadingPanel = &loading;
    ui->startPanel = &start;
    ui->settingPanel = &setting;
    ui->mainPanel = &main;
    ui->overPanel = overPanel;
    ui->bigSceneryPanel = &big;
  }

  // Creation steps run now; the first frame runs the first-frame steps.
  void Activate() { root->SetActive(true); }
  // Leaves the game in the Prepare state with the loading panel on top and level index 0 set up,
  // unless a test stored other progress beforehand.
  void Launch() {
    Activate();
    test::Step(world);
  }

  // Casting to a reference throws if the world has another kind of service, so a wrong set-up
  // fails the test at once instead of reading a bad pointer.
  RecordingSdk& sdk() { return dynamic_cast<RecordingSdk&>(world.services().sdk()); }
  RecordingAudio& sound() { return dynamic_cast<RecordingAudio&>(world.audio()); }
  RecordingVibrator& vibrator() { return dynamic_cast<RecordingVibrator&>(world.services().vibrator()); }
  Settings& prefs() { return world.settings(); }

  // Counts over the whole log since it was last cleared, so a test that wants only its own sounds
  // must clear the log first.
  int Count(const std::string& clip, const std::string& action) {
    return static_cast<int>(std::count_if(sound().log.begin(), sound().log.end(), [&](const AudioLogEntry& e) {
      return e.clip == clip && e.action == action;
    }));
  }
  // Level copies now in the scene (copies of a template, not templates).
  int LevelObjects() {
    int n = 0;
    for (Object* o : world.roots())
      if (o->Get<Map>() && !o->pendingDestroy()) ++n;
    return n;
  }
};

class CoreFlow : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

// ------------------------------------------------------------ aspect class

TEST_F(CoreFlow, AspectBandsAndFieldOfView) {
  struct Case {
    int width, height;
    DeviceType type;
    float fov;
  };
  // The ratio is height over width, and the ends of a band do not belong to it. For example 10x18
  // gives 1.8, a bound, so Normal and 22, while 1000x2000 gives 2.0, between 1.8 and 2.1, so
  // AndroidNarrow and 25.
  const Case cases[] = {
      // Exactly on a bound: Normal.
      {10, 13, DeviceType::Normal, 22.f},
      {10, 14, DeviceType::Normal, 22.f},
      {10, 17, DeviceType::Normal, 22.f},
      {10, 18, DeviceType::Normal, 22.f},
      {10, 21, DeviceType::Normal, 22.f},
      {10, 22, DeviceType::Normal, 22.f},
      // Inside the bands.
      {1000, 1350, DeviceType::iPad, 22.f},
      {1080, 1920, DeviceType::Normal, 22.f},
      {1000, 2000, DeviceType::AndroidNarrow, 25.f},
      {1000, 2150, DeviceType::iPhoneX, 26.5f},
      {1000, 2300, DeviceType::SuperNarrow, 27.f},
      // Between bands and below the first.
      {1000, 1500, DeviceType::Normal, 22.f},
      {1000, 1200, DeviceType::Normal, 22.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ResetGlobals();
    // Managers register per world, so each case needs a new one; a second GameManager in the same
    // world would be a duplicate.
    World world;
    world.screen() = Screen{c.width, c.height};
    EXPECT_EQ(DeviceInfo::CurrentDevice(world), c.type);

    Object& root = world.CreateObject("Scene");
    // Hidden first, so that mCamera is set before the creation step writes the field of view to
    // it.
    root.SetActive(false);
    auto& camera = Make<Camera>(root, "Camera");
    Make<GameManager>(root, "GameManager").mCamera = &camera;
    root.SetActive(true);  // creation step only; no frame is run
    EXPECT_FLOAT_EQ(camera.fieldOfView, c.fov);
  }
}

TEST_F(CoreFlow, AScreenWithoutASizeIsNormal) {
  EXPECT_EQ(DeviceInfo::Classify(0, 0), DeviceType::Normal);  // no screen yet: no ratio
}

TEST_F(CoreFlow, StateNames) {
  // The names are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ would compare
  // addresses.
  EXPECT_STREQ(StateName(StateList::None), "None");
  EXPECT_STREQ(StateName(StateList::Pause), "Pause");
  EXPECT_STREQ(StateName(StateList::Prepare), "Prepare");
  EXPECT_STREQ(StateName(StateList::Start), "Start");
  EXPECT_STREQ(StateName(StateList::Ending), "Ending");
}

// ------------------------------------------------------------ registration

TEST_F(CoreFlow, DuplicateManagerIsDestroyedButStillSetsUp) {
  CoreScene s;
  auto& dupCamera = Make<Camera>(*s.root, "Camera2");
  // Created after the scene's own manager under the same root, so the first one registers and this
  // one finds the place taken.
  auto& dup = Make<GameManager>(*s.root, "GameManager2");
  dup.mCamera = &dupCamera;
  // The ratio 2.0 asks for a field of view of 25, and the frame rate of 30 below must become 100.
  // Both values show that the creation steps really wrote their settings.
  s.world.screen() = Screen{1000, 2000};
  s.world.clock().targetFrameRate = 30;
  s.Activate();

  EXPECT_EQ(GameManager::Instance(s.world).get(), s.gm);
  EXPECT_TRUE(dup.object().isDestroying());
  EXPECT_FALSE(dup.IsInstance());
  // One set-up from each of the two managers.
  EXPECT_EQ(s.sdk().setups, 2);  // its SDK set-up still ran
  EXPECT_EQ(s.world.clock().targetFrameRate, 100);
  EXPECT_FLOAT_EQ(dupCamera.fieldOfView, 25.f);
  EXPECT_EQ(MapManager::Instance(s.world).get(), s.mm);
  EXPECT_EQ(AudioManager::Instance(s.world).get(), s.audio);

  // Taken before the step because an ObjRef turns false when its object goes, whereas the plain
  // reference dup would dangle.
  ObjRef dupObject = dup.object();
  test::Step(s.world);
  EXPECT_FALSE(dupObject);  // gone at the end of the first frame
  // Only the registered manager's first-frame step set a level up.
  ASSERT_EQ(s.sdk().events.size(), 1u);
  EXPECT_EQ(s.LevelObjects(), 1);
}

// ------------------------------------------------------------ launch and set-up

TEST_F(CoreFlow, FirstLaunch) {
  CoreScene s;
  s.Launch();

  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Prepare);
  EXPECT_EQ(s.ui->Top(), static_cast<BasePanel*>(s.ui->loadingPanel.get()));
  EXPECT_EQ(s.ui->stackSize(), 1u);

  ASSERT_EQ(s.sdk().events.size(), 1u);
  const AnalyticsEvent& started = s.sdk().events[0];
  EXPECT_EQ(started.event, "mission started");
  EXPECT_EQ(started.mission, 1);
  // The reported number is the stored level plus one. Nothing is stored on a first launch, so 0 is
  // reported as 1.
  EXPECT_EQ(started.params, (SdkParams{{"Current Level", "1"}}));

  ASSERT_TRUE(s.mm->currentMap);
  EXPECT_EQ(s.mm->currentIndex(), 0);
  // The level in play is a copy, so what happens to it during play leaves the template unchanged.
  EXPECT_FALSE(s.mm->currentMap->object().isTemplate());
  EXPECT_EQ(s.mm->currentMap->passLevelCondition, 100);
  EXPECT_EQ(s.mm->currentMap->object().childCount(), 1u);
  // Checked separately because a 0 read back could not by itself tell a stored index from a
  // default.
  EXPECT_TRUE(s.prefs().HasKey(DataManager::playerPrefabs_Map));
  EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Map), 0);
  EXPECT_TRUE(s.scale->object().activeSelf());
  EXPECT_FALSE(s.broken->activeSelf());

  // One source per cue on the audio manager's object, made before the set-up.
  int cues = 0;
  DataManager::AudioNames(&cues);
  int sources = 0;
  for (auto& c : s.audio->object().components()) sources += dynamic_cast<AudioSource*>(c.get()) != nullptr;
  EXPECT_EQ(sources, cues);
  // The setting panel's start-up click sounded inside the set-up and the
  // final StopAll silenced it.
  EXPECT_EQ(s.Count(DataManager::audio_Button, "play"), 1);
  EXPECT_EQ(s.Count(DataManager::audio_Button, "stop"), 1);
  EXPECT_TRUE(s.sound().Playing().empty());
}

TEST_F(CoreFlow, SetUpTwiceRebuildsTheLevelAndReportsTheSameNumber) {
  CoreScene s;
  s.Launch();
  ObjRef first = s.mm->currentMap->object();
  // If the old copy were reused, the target would still read 1 after the set-up instead of 100.
  s.mm->currentMap->passLevelCondition = 1;  // a change of the first copy
  // These three lines leave the scene as a lost game might: scale hidden, broken twin shown, a
  // sound running. Init has to undo all of it.
  s.scale->object().SetActive(false);
  s.broken->SetActive(true);
  s.audio->Play(DataManager::audio_Wind);

  // The argument says whether to move on: false keeps the stored map index for a replay, true
  // advances it.
  s.gm->Init(false);
  EXPECT_FALSE(first->activeSelf());  // hidden at once ...
  test::Step(s.world);
  EXPECT_FALSE(first);  // ... destroyed at the end of the frame
  EXPECT_EQ(s.LevelObjects(), 1);
  EXPECT_EQ(s.mm->currentMap->passLevelCondition, 100);  // fresh from the template
  EXPECT_TRUE(s.scale->object().activeSelf());
  EXPECT_FALSE(s.broken->activeSelf());
  EXPECT_TRUE(s.sound().Playing().empty());

  ASSERT_EQ(s.sdk().events.size(), 2u);
  EXPECT_EQ(s.sdk().events[1].params, s.sdk().events[0].params);
  // A second binding would make one tap act twice, so Init must not add listeners again.
  EXPECT_EQ(s.ui->startPanel->btn_ClickStart->listenerCount(), 1u);  // bound once
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Prepare);  // Init leaves the state alone
}

TEST_F(CoreFlow, ProgressAndAnalyticsNumbers) {
  CoreScene s;
  // Level and map index are stored under separate keys, since the level number keeps rising while
  // the map index wraps round the list. Both must be written before the launch, whose first frame
  // reads them.
  s.prefs().SetInt(DataManager::playerPrefabs_Level, 6);
  s.prefs().SetInt(DataManager::playerPrefabs_Map, 2);
  s.Launch();
  // Drops the launch's own "mission started" event, so the list below starts with the win.
  s.sdk().events.clear();

  // The advance to the next level after winning level 7.
  s.gm->MissionComplete();
  // The order matters because the events read the stored level. The win is reported with 6 stored,
  // as 7; AddLevel then stores 7, and Init(true) reports 8 and moves the map index from 2 to 3.
  s.ui->AddLevel();
  s.gm->Init(true);
  // A lost level 8, replayed.
  s.gm->MissionFailed();
  s.gm->Init(false);

  const std::vector<std::pair<std::string, SdkParams>> expected = {
      {"mission complete", {{"Current Level Complete", "7"}}},
      {"mission started", {{"Current Level", "8"}}},
      {"mission failed", {{"Current Level Failed", "8"}}},
      {"mission started", {{"Current Level", "8"}}},
  };
  // Stops the test on a wrong count, so the loop cannot index past the end of the events.
  ASSERT_EQ(s.sdk().events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.sdk().events[i].event, expected[i].first) << i;
    EXPECT_EQ(s.sdk().events[i].params, expected[i].second) << i;
  }
  // The mission number stays 1 even for level 8; the level itself travels in the parameters.
  EXPECT_EQ(s.sdk().events[1].mission, 1);
  EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Level), 7);
  EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Map), 3);
  EXPECT_EQ(s.mm->currentIndex(), 3);
}

// ------------------------------------------------------------ template choice

TEST_F(CoreFlow, TemplateChoiceWrapsAndStores) {
  struct Case {
    const char* what;
    size_t templates;
    // The index that play returns to after the end of the list. With five templates and a value of
    // 3, the levels go on as 3, 4, 3, 4.
    int32_t noJoinInCirc;
    int32_t stored;
    bool isNext;
    int32_t index;  // chosen and stored
  };
  // An index outside the list, after any advance, is replaced by noJoinInCirc, itself held between
  // 0 and the last index. So 4 plus one gives 5 and becomes 3; with two templates, 1 plus one
  // gives 2, and 3 is cut to 1; a value of -2 becomes 0. Advancing from INT32_MAX must not
  // overflow, and also ends at 3.
  const Case cases[] = {
      {"replay keeps the index", 5, 3, 2, false, 2},
      {"next advances", 5, 3, 0, true, 1},
      {"next after the last wraps", 5, 3, 4, true, 3},
      {"next after the wrap", 5, 3, 3, true, 4},
      {"shortened list, replay", 5, 3, 10, false, 3},
      {"negative stored index", 5, 3, -1, false, 3},
      {"very negative, next", 5, 3, -7, true, 3},
      {"largest stored index, next", 5, 3, INT32_MAX, true, 3},
      {"noJoinInCirc beyond the list", 2, 3, 1, true, 1},
      {"negative noJoinInCirc", 5, -2, 9, false, 0},
  };
  CoreScene s;
  s.Launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.mm->maps.clear();
    for (size_t i = 0; i < c.templates; ++i) s.mm->maps.push_back(s.templates[i]->Get<Map>());
    s.mm->noJoinInCirc = c.noJoinInCirc;
    s.prefs().SetInt(DataManager::playerPrefabs_Map, c.stored);
    s.mm->Init(c.isNext);
    // The cases share one scene, so the previous copy must be gone before the next case counts
    // levels.
    test::Step(s.world);
    EXPECT_EQ(s.mm->currentIndex(), c.index);
    EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Map), c.index);
    ASSERT_TRUE(s.mm->currentMap);
    // Proves that the copy came from the chosen template, not merely that the right index was
    // stored.
    EXPECT_EQ(s.mm->currentMap->passLevelCondition, 100 * (c.index + 1));
    EXPECT_EQ(s.LevelObjects(), 1);
  }
}

TEST_F(CoreFlow, MissingLevelContentSetsNoLevel) {
  CoreScene s;
  s.Launch();
  ObjRef old = s.mm->currentMap->object();

  // The list keeps its length, so index 1 is still in range and is chosen, but there is nothing to
  // copy. The empty list further down is a different case.
  s.mm->maps[1] = nullptr;  // a template reference left empty
  s.prefs().SetInt(DataManager::playerPrefabs_Map, 1);
  s.gm->Init(false);
  test::Step(s.world);
  EXPECT_FALSE(old);
  EXPECT_FALSE(s.mm->currentMap);
  // The current index says that no level is loaded, while the stored index stays at 1, so the
  // player's place is kept.
  EXPECT_EQ(s.mm->currentIndex(), -1);
  EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Map), 1);
  // Without a level there is no target, so even a high weight must not count as a win.
  EXPECT_FALSE(s.om->IsOver(1000));
  // The rest of the set-up still runs when the level is missing.
  EXPECT_TRUE(s.scale->object().activeSelf());

  s.mm->maps.clear();
  // Asks for an advance on purpose: with no templates there is nothing to advance through, and the
  // stored 1 must not become 2 or wrap.
  s.gm->Init(true);
  test::Step(s.world);
  EXPECT_FALSE(s.mm->currentMap);
  EXPECT_EQ(s.LevelObjects(), 0);
  EXPECT_EQ(s.prefs().GetInt(DataManager::playerPrefabs_Map), 1);  // untouched

  s.mm->maps.push_back(s.templates[0]->Get<Map>());  // content back: play resumes
  s.prefs().SetInt(DataManager::playerPrefabs_Map, 0);
  s.gm->Init(false);
  // No step is needed here, because Init picks the level at once; only the removal of an old copy
  // waits for the end of the frame.
  EXPECT_EQ(s.mm->currentIndex(), 0);
}

// ------------------------------------------------------------ outcome

TEST_F(CoreFlow, IsOverAtOrAboveTheTarget) {
  CoreScene s;
  s.Launch();  // target 100
  EXPECT_FALSE(s.om->IsOver(99));
  EXPECT_TRUE(s.om->IsOver(100));
  EXPECT_TRUE(s.om->IsOver(101));
}

// Starts each test where a game has just ended: state Ending, over panel showing, neither result
// view visible yet, and an empty audio log so that cue counts begin at zero.
class CoreOutcome : public CoreFlow {
 protected:
  void SetUp() override {
    CoreFlow::SetUp();
    s.Launch();  // sound and vibration are on after start-up
    GameState::Of(s.world).GameEnding();
    s.ui->ChangeUIPanel(s.overPanel->object());
    s.sound().log.clear();
  }
  bool WinView() { return s.overPanel->overPanels[1]->activeSelf(); }
  bool FailView() { return s.overPanel->overPanels[0]->activeSelf(); }
  CoreScene s;
};

TEST_F(CoreOutcome, WinTimeline) {
  // The win cue counted below presumes that sound is on, so the test stops here if it is not.
  ASSERT_TRUE(s.ui->settingPanel->isPlayMusic);
  // Win() hands back a routine for the caller to start, whereas Fail() starts its own.
  s.scale->StartRoutine(s.om->Win());  // run by the scale, as the game does
  // A step is 0.01 s, so 89 steps reach 0.89 s, the last moment before the win view is due.
  test::Step(s.world, 89);
  EXPECT_EQ(s.win->plays, 0);
  EXPECT_EQ(s.Count(DataManager::audio_Win, "play"), 0);
  EXPECT_FALSE(WinView());
  EXPECT_FALSE(FailView());

  test::Step(s.world);  // 0.9 s
  EXPECT_EQ(s.win->plays, 1);
  EXPECT_EQ(s.Count(DataManager::audio_Win, "play"), 1);
  EXPECT_TRUE(WinView());
  EXPECT_FALSE(FailView());
  EXPECT_EQ(s.blast->plays, 0);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
}

TEST_F(CoreOutcome, FailTimeline) {
  // Only the audio log was cleared in SetUp, so pulses are compared with the number already
  // recorded.
  const int pulsesBefore = s.vibrator().pulses(50);
  s.om->Fail();
  EXPECT_EQ(s.world.scheduler().CountFor(*s.om), 1u);  // the manager runs it, not the scale
  // The owner matters because the scale is hidden at 1.0 s, while the sequence has to run on until
  // 2.0 s.
  EXPECT_EQ(s.world.scheduler().CountFor(*s.scale), 0u);
  // t = 0: the display turns red, the breaking cue starts.
  EXPECT_EQ(s.scale->weightText->color.r, 1.f);
  EXPECT_EQ(s.scale->weightText->color.g, 0.f);
  EXPECT_EQ(s.Count(DataManager::audio_ElectronicScaleBroken, "play"), 1);

  // Stops at 0.99 s, one step before the burst, to show that nothing of it comes early.
  test::Step(s.world, 99);
  EXPECT_TRUE(s.scale->object().activeSelf());
  EXPECT_FALSE(s.broken->activeSelf());
  EXPECT_EQ(s.blast->plays, 0);
  EXPECT_EQ(s.vibrator().pulses(50), pulsesBefore);

  test::Step(s.world);  // 1.0 s: the burst
  EXPECT_FALSE(s.scale->object().activeSelf());
  EXPECT_TRUE(s.broken->activeSelf());
  EXPECT_EQ(s.blast->plays, 1);
  EXPECT_EQ(s.Count(DataManager::audio_Blast, "play"), 1);
  EXPECT_EQ(s.vibrator().pulses(50), pulsesBefore + 1);
  // The breaking cue ends in the same step in which the blast starts.
  EXPECT_EQ(s.Count(DataManager::audio_ElectronicScaleBroken, "stop"), 1);
  EXPECT_FALSE(FailView());

  // Reaches 1.99 s, again one step short, so the fail view and its cue must still be absent.
  test::Step(s.world, 99);
  EXPECT_FALSE(FailView());
  EXPECT_EQ(s.Count(DataManager::audio_Fail, "play"), 0);

  test::Step(s.world);  // 2.0 s: the fail view
  EXPECT_TRUE(FailView());
  EXPECT_FALSE(WinView());
  EXPECT_EQ(s.Count(DataManager::audio_Fail, "play"), 1);
  EXPECT_EQ(s.win->plays, 0);
  EXPECT_EQ(GameState::Of(s.world).CurrentState, StateList::Ending);
}

TEST_F(CoreOutcome, FailWithVibrationOff) {
  s.ui->settingPanel->isPlayVirbate = false;
  // Forgets earlier pulses, so an empty list afterwards covers the whole failure.
  s.vibrator().calls.clear();
  s.om->Fail();
  // 200 steps are 2.0 s, the full sequence: with vibration off, only the pulse may be missing, and
  // the burst, the fail view and its cue still come.
  test::Step(s.world, 200);
  EXPECT_TRUE(s.vibrator().calls.empty());
  EXPECT_TRUE(s.broken->activeSelf());
  EXPECT_EQ(s.blast->plays, 1);
  EXPECT_TRUE(FailView());
  EXPECT_EQ(s.Count(DataManager::audio_Fail, "play"), 1);
}

}  // namespace
}  // namespace tare
