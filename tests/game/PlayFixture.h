#pragma once
// A small play scene for the prop, drag, scale and badge tests: a camera
// looking down at a table, the scale with its trigger and display, the
// managers the scale talks to (game, map, outcome, panels, audio, vibration)
// with just the panels the outcome shows, and one current level whose layout
// has two slots. The game manager's start-up is left out (its component is
// disabled): the tests set the state and the level themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

namespace tare::test {

inline constexpr int kPropLayer = 6;
inline constexpr float kTableTop = 5.f;  // props stand with their centre here
inline const Vec3 kSinglePoint{10.f, kTableTop, 15.7f};
inline const Vec3 kSlot0{9.3f, kTableTop, 15.7f};
inline const Vec3 kSlot1{10.7f, kTableTop, 15.7f};
inline const Vec3 kSlotRot0{0.f, 90.f, 0.f};
inline const Vec3 kSlotRot1{0.f, 45.f, 0.f};
// Inside the scale's trigger, off the single point.
inline const Vec3 kDropPoint{10.f, 5.5f, 15.f};

inline void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q alike).
inline void ExpectSameRotation(Quat actual, Quat expected) {
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.f, 1e-4f);
}

class PlayScene {
 public:
  World world;
  Object* root = nullptr;
  Camera* camera = nullptr;
  GameManager* gm = nullptr;
  MapManager* maps = nullptr;
  OverManager* over = nullptr;
  UIManager* ui = nullptr;
  AudioManager* audio = nullptr;
  PlayerOperation* player = nullptr;
  ElectronicScale* scale = nullptr;
  Text* display = nullptr;
  Map* map = nullptr;
  OverPanel* overPanel = nullptr;
  Object* failView = nullptr;
  Object* winView = nullptr;
  Object* brokenScale = nullptr;

  explicit PlayScene(int32_t target = 1000) {
    // Wide enough to show the whole table at the camera's scale (1920 px
    // high), so that every prop the tests press lies on the screen.
    world.screen() = Screen{3240, 1920};
    // Everything is built under a hidden root so that every reference is set
    // before any creation step runs, as the content loader does.
    root = &world.CreateObject("Scene");
    root->SetActive(false);
    BuildCamera();
    BuildScale();
    BuildPanels();
    BuildManagers(target);
    root->SetActive(true);
    // What a level set-up does to these two.
    player->Init();
    scale->Init();
    GameState::Of(world).GameStart();
  }

  // A plain prop (or a subclass) on the props' layer, tagged, with a trigger box.
  template <class T = Prop>
  T& AddProp(const std::string& name, Vec3 pos, int32_t weight, int32_t id = 0) {
    Object& o = world.CreateObject(name);
    o.tag = DataManager::tag_Prop;
    o.layer = kPropLayer;
    o.transform().SetPosition(pos);
    BoxCollider& box = o.Add<BoxCollider>();
    box.size = Vec3(0.6f);
    box.isTrigger = true;
    T& p = o.Add<T>();
    p.id = id;
    p.weight = weight;
    p.minWeight = 0;
    p.maxWeight = 100000;
    p.onlyPosY = kTableTop;
    return p;
  }

  // Moves the prop into the scale's trigger; the contact comes with the next frame.
  void MoveOntoScale(Prop& p) { p.object().transform().SetPosition(kDropPoint); }

  Vec2 ScreenOf(Vec3 worldPoint) const {
    const Vec3 s = camera->WorldToScreenPoint(worldPoint);
    return Vec2(s.x, s.y);
  }
  Vec2 ScreenOf(const Prop& p) const { return ScreenOf(p.object().transform().position()); }
  void Press(Vec2 at) { world.input().Queue({InputEvent::Type::PointerDown, at, ""}); }
  void MoveTo(Vec2 at) { world.input().Queue({InputEvent::Type::PointerMove, at, ""}); }
  void Release(Vec2 at) { world.input().Queue({InputEvent::Type::PointerUp, at, ""}); }

  RecordingAudio& recording() { return dynamic_cast<RecordingAudio&>(world.audio()); }
  bool Played(const char* cue) {
    const auto played = recording().Played();
    return std::find(played.begin(), played.end(), cue) != played.end();
  }
  bool Playing(const char* cue) {
    const auto playing = recording().Playing();
    return std::find(playing.begin(), playing.end(), cue) != playing.end();
  }
  std::string TopPanel() const { return ui->Top() ? ui->Top()->object().name : "none"; }

 private:
  Object& Child(const char* name, Object* parent = nullptr) {
    return world.CreateObject(name, parent ? parent : root);
  }

  void BuildCamera() {
    Object& o = Child("Main Camera");
    o.transform().SetPosition(Vec3(10.f, 16.f, 4.f));
    o.transform().SetEulerAngles(Vec3(50.f, 0.f, 0.f));  // looking down at the table
    camera = &o.Add<Camera>();
  }

  void BuildScale() {
    Object& o = Child("ElectronicScale");
    o.transform().SetPosition(Vec3(10.f, 4.5f, 15.7f));
    BoxCollider& box = o.Add<BoxCollider>();
    box.center = Vec3(0.f, 0.8f, 0.f);
    box.size = Vec3(3.f, 1.6f, 3.f);
    box.isTrigger = true;
    scale = &o.Add<ElectronicScale>();
    Object& text = Child("weightText", &o);
    text.Add<RectTransform>();
    display = &text.Add<Text>();
    scale->weightText = display;
    brokenScale = &Child("ElectronicScale_Broken");
    brokenScale->SetActive(false);
  }

  void BuildPanels() {
    Object& canvas = Child("Canvas");
    canvas.Add<Canvas>();
    canvas.Add<RectTransform>();
    Object& panel = Child("OverPanel", &canvas);
    panel.SetActive(false);
    panel.Add<RectTransform>();
    overPanel = &panel.Add<OverPanel>();
    failView = &Child("overPanels0", &panel);
    winView = &Child("overPanels1", &panel);
    overPanel->overPanels = {ObjRef(failView), ObjRef(winView)};

    Object& setting = Child("SettingPanel", &canvas);
    setting.SetActive(false);
    SettingPanel& s = setting.Add<SettingPanel>();
    s.isPlayMusic = true;
    s.isPlayVirbate = true;

    ui = &Child("UIManager").Add<UIManager>();
    ui->overPanel = overPanel;
    ui->settingPanel = &s;
  }

  void BuildManagers(int32_t target) {
    Object& level = Child("Level");
    map = &level.Add<Map>();
    map->passLevelCondition = target;
    map->propsPos = {kSlot0, kSlot1};
    map->propsRotate = {kSlotRot0, kSlotRot1};

    Object& managers = Child("Managers");
    audio = &managers.Add<AudioManager>();
    for (const char* cue : {DataManager::audio_Number, DataManager::audio_Win, DataManager::audio_Fail,
                            DataManager::audio_Blast, DataManager::audio_ElectronicScaleBroken}) {
      AudioType t;
      t.clip = cue;
      t.name = cue;
      audio->audioTypes.push_back(t);
    }
    maps = &managers.Add<MapManager>();
    maps->currentMap = map;
    over = &managers.Add<OverManager>();
    over->electronicScale_Broken = brokenScale;
    managers.Add<VibrateManager>();

    player = &Child("PlayerOperation").Add<PlayerOperation>();
    player->moveHeight = 6.f;

    gm = &managers.Add<GameManager>();
    gm->SetEnabled(false);  // registers, but its start-up step never runs
    gm->mCamera = camera;
    gm->player = player;
    gm->electronicScale = scale;
  }
};

// A badge under the prop, with its two change labels hidden at rest at
// anchored y 45.
inline CanvasWeight& AddBadge(Prop& prop) {
  World& world = prop.world();
  Object& o = world.CreateObject("CanvasWeight", &prop.object());
  o.transform().SetLocalPosition(Vec3(0.f, 1.f, 0.f));
  o.Add<Canvas>().worldSpace = true;
  CanvasWeight& badge = o.Add<CanvasWeight>();
  auto label = [&](const char* name, bool shown) {
    Object& l = world.CreateObject(name, &o);
    l.Add<RectTransform>().anchoredPosition = Vec2(0.f, 45.f);
    l.SetActive(shown);
    return &l.Add<Text>();
  };
  badge.text_Weight = label("text_Weight", true);
  badge.text_AddWeight = label("text_AddWeight", false);
  badge.text_ReduceWeight = label("text_ReduceWeight", false);
  prop.canvasWeight = &badge;
  return badge;
}

}  // namespace tare::test
