// The panel stack and the loading, start, setting, main and result panels.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/PanelFixture.h"

namespace tare {
namespace {

using test::PanelScene;
using test::Step;

// ---------------------------------------------------------------- panel stack

// A panel that counts its hooks.
class CountingPanel : public BasePanel {
  TARE_COMPONENT(CountingPanel)
  int shows = 0;
  int hides = 0;
  // The base hook runs first, so the panel behaves like a plain BasePanel and the counter only
  // records that the hook was called.
  void OnShow() override {
    BasePanel::OnShow();
    ++shows;
  }
  void OnHide() override {
    BasePanel::OnHide();
    ++hides;
  }
};

// Each test gets its own world with one UIManager and two hidden panels. The pointers refer to
// objects created in that world and are never deleted here, so they must not outlive the fixture.
class PanelStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &world.CreateObject("UIManager").Add<UIManager>();
    a = &MakePanel("PanelA");
    b = &MakePanel("PanelB");
  }
  CountingPanel& MakePanel(const char* name) {
    Object& o = world.CreateObject(name);
    // Made inactive before the panel component is added: the tests start from hidden panels, and
    // the pop-all test relies on both counters still being zero.
    o.SetActive(false);
    o.Add<RectTransform>();
    return o.Add<CountingPanel>();
  }
  World world;
  UIManager* ui = nullptr;
  CountingPanel* a = nullptr;
  CountingPanel* b = nullptr;
};

TEST_F(PanelStackTest, ChangeOnEmptyStackShowsOnePanelUnderOneName) {
  ui->ChangeUIPanel(a->object());
  EXPECT_EQ(ui->Top(), a);
  EXPECT_EQ(ui->stackSize(), 1u);
  EXPECT_EQ(ui->registered(), 1u);
  EXPECT_TRUE(a->object().activeSelf());
  // A lower bound on purpose: the test does not fix how many times OnShow runs for one show. The
  // other tests compare with a saved count for the same reason.
  EXPECT_GE(a->shows, 1);
  // Compared by address: looking up a registered panel must give back the very object that was
  // shown, not a second instance.
  EXPECT_EQ(&ui->GetSingleObject(a->object()), &a->object());
}

TEST_F(PanelStackTest, ChangeToTheVisiblePanelHidesAndShowsItAgain) {
  ui->ChangeUIPanel(a->object());
  const int shows = a->shows;
  ui->ChangeUIPanel(a->object());
  // Exactly one: the first change found an empty stack and had nothing to hide, so only the second
  // change hides the panel.
  EXPECT_EQ(a->hides, 1);
  EXPECT_GT(a->shows, shows);
  EXPECT_TRUE(a->object().activeSelf());
  // A change replaces the top entry, so the size stays at 1 where a push would have made it 2.
  EXPECT_EQ(ui->stackSize(), 1u);
  EXPECT_EQ(ui->registered(), 1u);
}

TEST_F(PanelStackTest, PopOneShowsThePanelBelowOrNothing) {
  ui->Push(a->object());
  ui->Push(b->object());
  EXPECT_FALSE(a->object().activeSelf());  // hidden by the push above it
  const int aShows = a->shows;

  ui->Pop(false);
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_TRUE(a->object().activeSelf());
  EXPECT_GT(a->shows, aShows);
  EXPECT_EQ(ui->Top(), a);
  // Popping also gives up the panel's name, so the registered count falls with the stack: 2, then
  // 1, then 0.
  EXPECT_EQ(ui->registered(), 1u);

  ui->Pop(false);
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_EQ(ui->Top(), nullptr);
  EXPECT_EQ(ui->stackSize(), 0u);
  EXPECT_EQ(ui->registered(), 0u);
}

TEST_F(PanelStackTest, PopAllOnEmptyStackDoesNothingAndOnAFullOneShowsNothing) {
  ui->Pop(true);
  EXPECT_EQ(ui->stackSize(), 0u);
  // Both counters only ever go up, so a sum of zero proves that neither hook ran.
  EXPECT_EQ(a->hides + a->shows, 0);

  ui->Push(a->object());
  ui->Push(b->object());
  // Panel A is already hidden under B here. If pop-all removed panels one by one and showed the
  // one below each time, this count would rise even though A ends up hidden.
  const int aShows = a->shows;
  ui->Pop(true);
  EXPECT_EQ(a->shows, aShows);
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_EQ(ui->registered(), 0u);
}

TEST_F(PanelStackTest, PushOfARegisteredNameIsRefusedUntouched) {
  ui->Push(a->object());
  const int shows = a->shows;
  ui->Push(a->object());
  EXPECT_EQ(ui->stackSize(), 1u);
  // A push normally hides the panel it covers, so zero hides means the refusal comes before that
  // step.
  EXPECT_EQ(a->hides, 0);
  EXPECT_EQ(a->shows, shows);
  EXPECT_TRUE(a->object().activeSelf());
}

// With nothing stored the count reads as 0 and the level is 1; after one AddLevel the stored value
// is 1 and the level is 2.
TEST_F(PanelStackTest, LevelCounterIsStoredCountPlusOne) {
  EXPECT_EQ(ui->GetLevel(), 1);
  ui->AddLevel();
  EXPECT_EQ(world.settings().GetInt(DataManager::playerPrefabs_Level), 1);
  EXPECT_EQ(ui->GetLevel(), 2);
}

// ---------------------------------------------------------------- launch and menu

// With 0.25 s frames the sum lands on exactly 3.0, which is enough.
TEST(LoadingPanelTest, HandsOverOnTheFirstFrameTheFloatSumReachesThree) {
  // 0.25 is exact in binary, so twelve additions give 3.0 without rounding. 0.01 is not, so its
  // sum carries rounding error and the test reads the timer instead of expecting a fixed frame
  // number.
  for (double dt : {0.01, 0.25}) {
    SCOPED_TRACE(dt);
    PanelScene s;
    s.world.Frame(dt);
    ASSERT_EQ(s.top(), s.loading);
    float before = s.loading->waitTime();
    int frames = 1;
    // The frame limit ends the loop if the panel never hands over; the assertion after it then
    // fails instead of the test hanging.
    while (s.top() == s.loading && frames < 400) {
      // Saved before each frame, so after the loop it holds the last value at which the loading
      // panel was still on top. The checks below use it to bracket the threshold.
      before = s.loading->waitTime();
      s.world.Frame(dt);
      ++frames;
    }
    ASSERT_EQ(s.top(), s.start);
    EXPECT_LT(before, 3.0f);
    EXPECT_GE(s.loading->waitTime(), 3.0f);
    // Exact equality works only because the step is narrowed to float before it is added, giving
    // the same rounding as one float accumulation in the panel.
    EXPECT_EQ(s.loading->waitTime(), before + static_cast<float>(dt));
    EXPECT_NEAR(frames * dt, 3.0, 3 * dt);  // the panel first counts in the frame after it shows

    // Hidden now: the timer keeps its value and the menu stays.
    const float kept = s.loading->waitTime();
    Step(s.world, 50);
    EXPECT_EQ(s.loading->waitTime(), kept);
    EXPECT_EQ(s.top(), s.start);
  }
}

// At 0.01 s a frame the logo takes 1.5 s to reach alpha 1 and another 1.5 s to fall to 0.2, so one
// pulse fills the three seconds of waiting.
TEST(LoadingPanelTest, LogoPulsesToFullOpacityAndBack) {
  PanelScene s;
  s.Launch();
  Step(s.world, 150);
  EXPECT_NEAR(s.loading->logo->color.a, 1.f, 1e-4f);
  Step(s.world, 150);
  EXPECT_NEAR(s.loading->logo->color.a, 0.2f, 1e-4f);
}

// A stored 0 must read "LEVEL  1" and a stored 6 "LEVEL  7", with two spaces before the number.
TEST(StartPanelTest, ShowsTheOneBasedLevelNumber) {
  for (int32_t stored : {0, 6}) {
    PanelScene s(stored);
    s.ToMenu();
    EXPECT_EQ(s.start->text_Level->text, "LEVEL  " + std::to_string(stored + 1));
  }
}

TEST(StartPanelTest, HandPulsesEndlessly) {
  PanelScene s;
  s.Launch();
  Transform& hand = s.start->image_Hand->object().transform();
  Step(s.world, 50);
  test::ExpectNear(hand.localScale(), Vec3(1.3f));
  Step(s.world, 50);
  test::ExpectNear(hand.localScale(), Vec3(1.f));
  // A pulse takes 100 frames, so 1025 more are ten whole pulses and a quarter: the hand is halfway
  // up, at 1.15 between 1 and 1.3. A pulse that ran only once would be found at rest.
  Step(s.world, 1025);
  test::ExpectNear(hand.localScale(), Vec3(1.15f));
}

TEST(StartPanelTest, SettingAndBackSwitchPanelsWithAClick) {
  PanelScene s;
  s.ToMenu();
  const size_t clicks = s.played().size();
  s.start->btn_Setting->Click();
  EXPECT_EQ(s.top(), s.setting);
  s.setting->btn_Back->Click();
  EXPECT_EQ(s.top(), s.start);
  EXPECT_EQ(s.played().size(), clicks + 2);
}

// ---------------------------------------------------------------- switches

TEST(SettingPanelTest, LaunchTurnsBothSwitchesOnWithOneClickThatIsStopped) {
  // Launching toggles the switches instead of setting them, so switches that begin off end up on.
  // The next test starts from on and ends with both off.
  PanelScene s;
  s.Launch();
  EXPECT_TRUE(s.setting->isPlayMusic);
  EXPECT_TRUE(s.setting->isPlayVirbate);
  EXPECT_EQ(s.setting->image_Music->sprite, "music_on");
  EXPECT_EQ(s.setting->image_Vibrae->sprite, "vibrate_on");
  EXPECT_EQ(s.setting->btn_MusicSwitch->object().Get<Image>()->sprite, "switch_on");
  EXPECT_EQ(s.setting->btn_VibrateSwitch->object().Get<Image>()->sprite, "switch_on");
  // Sound was off for the first toggle, on for the second; the set-up stops it.
  EXPECT_EQ(s.played(), std::vector<std::string>{"Button"});
  EXPECT_TRUE(s.recording().Playing().empty());
}

TEST(SettingPanelTest, AuthoredSoundOnClicksOnTheFirstToggleOnly) {
  PanelScene s(0, /*authoredMusic=*/true, /*authoredVibrate=*/true);
  s.Launch();
  EXPECT_FALSE(s.setting->isPlayMusic);
  EXPECT_FALSE(s.setting->isPlayVirbate);
  EXPECT_EQ(s.setting->image_Music->sprite, "music_off");
  EXPECT_EQ(s.setting->btn_VibrateSwitch->object().Get<Image>()->sprite, "switch_off");
  // The first toggle still finds the sound on and clicks while turning it off; the second then
  // finds it off and stays silent.
  EXPECT_EQ(s.played().size(), 1u);
}

TEST(SettingPanelTest, SwitchClicksSoundOnlyWhileSoundIsOn) {
  struct Case {
    const char* button;
    bool soundBefore;
    bool clicks;
  };
  // What counts is the sound setting before the tap: switching the music off still clicks,
  // switching it on does not.
  for (const Case c : {Case{"music", true, true}, Case{"music", false, false}, Case{"vibrate", true, true},
                       Case{"vibrate", false, false}}) {
    SCOPED_TRACE(std::string(c.button) + (c.soundBefore ? " sound on" : " sound off"));
    PanelScene s;
    s.Launch();
    // Written straight to the field, past the button, so the preparation adds no click and runs no
    // handler.
    s.setting->isPlayMusic = c.soundBefore;
    const bool music = std::string(c.button) == "music";
    const bool valueBefore = music ? s.setting->isPlayMusic : s.setting->isPlayVirbate;
    const size_t clicks = s.played().size();
    (music ? s.setting->btn_MusicSwitch : s.setting->btn_VibrateSwitch)->Click();
    EXPECT_EQ(s.played().size(), clicks + (c.clicks ? 1 : 0));
    // The switch has to flip in the silent cases too; only the cue depends on the sound setting.
    EXPECT_NE(music ? s.setting->isPlayMusic : s.setting->isPlayVirbate, valueBefore);
  }
}

TEST(SettingPanelTest, LaterLevelSetUpsBindNoSecondHandler) {
  PanelScene s;
  s.Launch();
  // Two more set-ups after the one at launch. If each bound its handlers again, a button would end
  // up with three listeners.
  s.game->Init(false);
  s.game->Init(false);
  for (Button* b : {s.start->btn_ClickStart.get(), s.start->btn_Setting.get(), s.setting->btn_Back.get(),
                    s.setting->btn_MusicSwitch.get(), s.setting->btn_VibrateSwitch.get(),
                    s.main->btn_Back.get(), s.main->btn_Replay.get(), s.main->btn_ClickStart.get(),
                    s.over->btn_NextLevel.get(), s.over->btn_Replays[0].get(), s.over->btn_Replays[1].get()})
    EXPECT_EQ(b->listenerCount(), 1u) << b->object().Path();
  // One tap flips the switch once (twice would leave it as it was).
  s.setting->btn_MusicSwitch->Click();
  EXPECT_FALSE(s.setting->isPlayMusic);
}

// ---------------------------------------------------------------- main panel

TEST(MainPanelTest, BadgeRestartsLargeThenMovesIntoPlaceAfterOneSecond) {
  PanelScene s;
  s.ToPlay();
  RectTransform* badge = s.badge()->Get<RectTransform>();
  EXPECT_EQ(s.main->text_TargetScore->text, "500");
  // Shown again mid-flight: back to the start pose, whatever was running.
  Step(s.world, 115);
  s.ui->ChangeUIPanel(s.main->object());
  EXPECT_EQ(badge->anchoredPosition, Vec2(0.f, -683.f));
  test::ExpectNear(s.badge()->transform().localScale(), Vec3(2.f));
  // Counted from the restart, the badge holds its pose for 100 frames and then moves for 0.3 s:
  // frame 115 finds it on the way, frame 130 at -114 and scale 1.
  Step(s.world, 100);
  EXPECT_NEAR(badge->anchoredPosition.y, -683.f, 1e-3f);
  Step(s.world, 15);
  EXPECT_GT(badge->anchoredPosition.y, -683.f);
  EXPECT_LT(badge->anchoredPosition.y, -114.f);
  Step(s.world, 15);
  EXPECT_FLOAT_EQ(badge->anchoredPosition.y, -114.f);
  test::ExpectNear(s.badge()->transform().localScale(), Vec3(1.f));
}

TEST(MainPanelTest, OverlayReleasesPlayAndReturnsWithEveryShow) {
  PanelScene s;
  s.ToPlay();
  // ToPlay leaves the game started, so it is paused by hand first; otherwise the state check after
  // the click would pass without the click doing anything.
  GameState::Of(s.world).GamePause();
  EXPECT_TRUE(s.main->btn_ClickStart->object().activeSelf());
  const size_t clicks = s.played().size();
  s.main->btn_ClickStart->Click();
  EXPECT_TRUE(GameState::Of(s.world).IsStateStart());
  EXPECT_FALSE(s.main->btn_ClickStart->object().activeSelf());
  EXPECT_EQ(s.played().size(), clicks);  // no cue
  s.ui->ChangeUIPanel(s.main->object());
  EXPECT_TRUE(s.main->btn_ClickStart->object().activeSelf());
}

TEST(MainPanelTest, ReplayClicksAtOnceAndSetsTheLevelUpAgainAfterPointTwoSeconds) {
  PanelScene s;
  s.ToPlay();
  // Kept only to compare addresses. Setting the level up again replaces the object, so this
  // pointer must not be dereferenced afterwards.
  Object* oldLevel = s.level();
  const size_t clicks = s.played().size();
  const size_t events = s.sdk().events.size();
  s.main->btn_Replay->Click();
  EXPECT_EQ(s.played().size(), clicks + 1);
  // 19 frames are 0.19 s, one short of the delay, so nothing but the click may have happened; the
  // single step further down completes the 0.2 s.
  Step(s.world, 19);
  EXPECT_TRUE(GameState::Of(s.world).IsStateStart());
  EXPECT_EQ(s.level(), oldLevel);
  Step(s.world, 1);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePause());
  EXPECT_EQ(s.top(), s.main);
  EXPECT_NE(s.level(), oldLevel);
  // Exactly one new event: a replay from the main panel reports a start but no failure, unlike the
  // replay on the result panel.
  ASSERT_EQ(s.sdk().events.size(), events + 1);
  EXPECT_EQ(s.events().back(), "mission started Current Level=1");
}

TEST(MainPanelTest, BackPausesAndCoversTheWayToTheMenuAfterPointTwoSeconds) {
  PanelScene s;
  s.ToPlay();
  s.main->btn_Back->Click();
  Step(s.world, 19);
  EXPECT_EQ(s.top(), s.main);
  Step(s.world, 1);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePause());
  EXPECT_EQ(s.top(), s.cover);  // the start panel, replaced at once by the cover
  EXPECT_EQ(s.events().back(), "mission started Current Level=1");
  Step(s.world, 101);
  EXPECT_EQ(s.top(), s.start);
}

// ---------------------------------------------------------------- result panel

TEST(OverPanelTest, ShowHidesBothViewsAndPanelShowPicksOne) {
  PanelScene s;
  s.ToPlay();
  // The win comes first so that its view is still active when the second round begins; showing the
  // panel again must clear it before the losing view is picked.
  for (bool isWin : {true, false}) {
    s.ui->ChangeUIPanel(s.over->object());
    EXPECT_FALSE(s.over->overPanels[0]->activeSelf());
    EXPECT_FALSE(s.over->overPanels[1]->activeSelf());
    s.over->PanelShow(isWin);
    // Index 0 is the view for a loss and index 1 the view for a win.
    EXPECT_EQ(s.over->overPanels[0]->activeSelf(), !isWin);
    EXPECT_EQ(s.over->overPanels[1]->activeSelf(), isWin);
  }
}

TEST(OverPanelTest, NextLevelReportsTheWinAdvancesAndBuildsTheNextLevel) {
  PanelScene s;
  s.ToPlay();
  GameState::Of(s.world).GameEnding();
  s.ui->ChangeUIPanel(s.over->object());
  s.over->PanelShow(true);
  // Cleared so that the exact list compared below holds nothing but what the tap causes.
  s.sdk().events.clear();
  const size_t clicks = s.played().size();
  s.over->btn_NextLevel->Click();
  EXPECT_EQ(s.played().size(), clicks + 1);
  Step(s.world, 19);
  EXPECT_EQ(s.top(), s.over);
  Step(s.world, 1);
  EXPECT_EQ(s.top(), s.main);
  // The order matters: the win must be reported while the level is still 1, before the counter
  // advances, and the start that follows already carries 2.
  EXPECT_EQ(s.events(), (std::vector<std::string>{"mission complete Current Level Complete=1",
                                                  "mission started Current Level=2"}));
  EXPECT_EQ(s.world.settings().GetInt(DataManager::playerPrefabs_Level), 1);
  EXPECT_EQ(s.world.settings().GetInt(DataManager::playerPrefabs_Map), 1);
  // Moving on from the result panel leaves the state at ending, whereas a replay from the main
  // panel pauses.
  EXPECT_TRUE(GameState::Of(s.world).IsStateEnding());
}

TEST(OverPanelTest, ReplayReportsTheFailureAtTheTapAndKeepsTheState) {
  PanelScene s;
  s.ToPlay();
  GameState::Of(s.world).GameEnding();
  s.ui->ChangeUIPanel(s.over->object());
  s.over->PanelShow(false);
  s.sdk().events.clear();
  s.over->btn_Replays[0]->Click();
  // Checked before any frame has run: the failure goes out with the tap itself, and only the
  // rebuilding of the level waits for the delay.
  EXPECT_EQ(s.events(), std::vector<std::string>{"mission failed Current Level Failed=1"});
  Step(s.world, 19);
  EXPECT_EQ(s.top(), s.over);
  Step(s.world, 1);
  EXPECT_EQ(s.top(), s.main);
  EXPECT_EQ(s.events().back(), "mission started Current Level=1");
  EXPECT_EQ(s.world.settings().GetInt(DataManager::playerPrefabs_Level), 0);
  EXPECT_TRUE(GameState::Of(s.world).IsStateEnding());
}

// A second tap within the 0.2 s is ignored (cue included); the next tap
// after the action works again.
TEST(DelayedButtonTest, SecondTapWhilePendingIsIgnored) {
  struct Case {
    const char* name;
    bool onResult;
    // A function of the scene, not a stored button, because each case builds a fresh scene with
    // its own buttons.
    Button* (*button)(PanelScene&);
  };
  const Case cases[] = {
      {"main back", false, [](PanelScene& s) { return s.main->btn_Back.get(); }},
      {"main replay", false, [](PanelScene& s) { return s.main->btn_Replay.get(); }},
      {"next level", true, [](PanelScene& s) { return s.over->btn_NextLevel.get(); }},
      {"result replay", true, [](PanelScene& s) { return s.over->btn_Replays[1].get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelScene s;
    s.ToPlay();
    if (c.onResult) {
      s.ui->ChangeUIPanel(s.over->object());
      s.over->PanelShow(true);
    }
    s.sdk().events.clear();
    const size_t clicks = s.played().size();
    c.button(s)->Click();
    // Half of the 0.2 s delay, so the following taps arrive while the first action is still
    // pending.
    Step(s.world, 10);
    c.button(s)->Click();
    (c.onResult ? s.over->btn_Replays[0] : s.main->btn_Replay)->Click();  // another delayed button
    // The first action is due at frame 20. A wrongly accepted tap at frame 10 would fire at frame
    // 30, so running on to frame 40 gives it time to show up.
    Step(s.world, 30);
    EXPECT_EQ(s.played().size(), clicks + 1);
    int started = 0;
    for (const AnalyticsEvent& e : s.sdk().events) started += e.event == "mission started";
    EXPECT_EQ(started, 1);
    // The result panel's buttons report the outcome and then the new start, which makes two; a
    // third event would mean that an extra tap got through.
    EXPECT_LE(s.sdk().events.size(), 2u);
    EXPECT_LE(s.world.settings().GetInt(DataManager::playerPrefabs_Level), 1);
  }
}

TEST(DelayedButtonTest, ButtonsWorkAgainAfterTheirAction) {
  PanelScene s;
  s.ToPlay();
  for (int round = 1; round <= 2; ++round) {
    // The previous round ended on the main panel, so the result panel has to be brought back
    // before its button is tapped again.
    s.ui->ChangeUIPanel(s.over->object());
    s.over->btn_NextLevel->Click();
    Step(s.world, 20);
    EXPECT_EQ(s.world.settings().GetInt(DataManager::playerPrefabs_Level), round);
  }
  s.main->btn_Replay->Click();
  Step(s.world, 20);
  // Advancing to the next level does not pause the game, so the pause seen here comes from this
  // replay.
  EXPECT_TRUE(GameState::Of(s.world).IsStatePause());
}

// A pending action stopped by a panel switch (the result panel replacing the
// main panel) must not block the button for good.
TEST(DelayedButtonTest, ActionCancelledByASwitchLeavesTheButtonUsable) {
  PanelScene s;
  s.ToPlay();
  s.main->btn_Replay->Click();
  s.ui->ChangeUIPanel(s.over->object());
  // Ten frames past the 0.2 s delay, so an action that had survived the switch would have run by
  // now.
  Step(s.world, 30);
  EXPECT_TRUE(GameState::Of(s.world).IsStateStart());  // the replay never ran
  s.ui->ChangeUIPanel(s.main->object());
  // If the pending mark had outlived the cancelled action, this tap would be ignored and the game
  // would still be in the start state below.
  s.main->btn_Replay->Click();
  Step(s.world, 20);
  EXPECT_TRUE(GameState::Of(s.world).IsStatePause());
}

}  // namespace
}  // namespace tare
