// Image tests: every screen drawn by the real renderer through EGL, read
// back from its PNG, with its key elements where the driver says they are.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/e2e/GameProcess.h"

namespace {

using namespace tare::e2e;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& file) {
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + size_t(w) * size_t(h) * 3);
    stbi_image_free(data);
    return true;
  }
  const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
  // Distinct colours in a coarse grid: a blank image has one.
  int Variety() const {
    std::vector<int> seen;
    for (int y = 0; y < h; y += h / 16)
      for (int x = 0; x < w; x += w / 9) {
        const unsigned char* p = At(x, y);
        const int key = (p[0] / 32) * 64 + (p[1] / 32) * 8 + p[2] / 32;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
      }
    return int(seen.size());
  }
  // Contrast ratio of a display's digits to its screen, in a window around
  // its centre: the darkest tenth of the pixels against the brighter ones.
  double DigitContrast(const json& centre, int halfWidth, int halfHeight) const {
    std::vector<double> lum;
    const int cx = int(centre[0].get<double>()), cy = int(centre[1].get<double>());
    for (int y = std::max(0, cy - halfHeight); y < std::min(h, cy + halfHeight); ++y)
      for (int x = std::max(0, cx - halfWidth); x < std::min(w, cx + halfWidth); ++x) {
        const unsigned char* p = At(x, y);
        double l = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int c = 0; c < 3; ++c) {
          const double v = p[c] / 255.0;
          l += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        lum.push_back(l);
      }
    if (lum.size() < 20) return 0;
    std::sort(lum.begin(), lum.end());
    const double ink = lum[lum.size() / 20], screen = lum[lum.size() * 3 / 4];
    return (screen + 0.05) / (ink + 0.05);
  }
  // How many pixels of a screen rect lie within `tolerance` of a colour.
  double Share(const json& rect, const json& color, int tolerance) const {
    const int x0 = int(rect[0].get<double>()), y0 = int(rect[1].get<double>());
    const int x1 = x0 + int(rect[2].get<double>()), y1 = y0 + int(rect[3].get<double>());
    int hits = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); y += 2)
      for (int x = std::max(0, x0); x < std::min(w, x1); x += 2) {
        const unsigned char* p = At(x, y);
        bool close = true;
        for (int c = 0; c < 3; ++c)
          close = close && std::abs(int(p[c]) - int(std::lround(color[c].get<double>() * 255))) <= tolerance;
        hits += close;
        ++all;
      }
    return all ? double(hits) / all : 0.0;
  }
};

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<Game>(data.path(), std::vector<std::string>{"--size", "540x960", "--map", "3"}, true);
    ASSERT_TRUE(game->running());
  }
  // Screenshot into the data folder; skips the test where EGL is missing.
  Picture Shot(const std::string& name) {
    const std::string file = data.path() + "/" + name + ".png";
    const json j = game->Send("screenshot " + file);
    Picture p;
    if (!Ok(j)) {
      skipped = true;
      return p;
    }
    EXPECT_TRUE(p.Load(file)) << file;
    EXPECT_GT(p.Variety(), 2) << name << " looks blank";
    return p;
  }
  // The named button's own image colour covers a good part of its rect.
  void ExpectButton(const Picture& p, const std::string& name) {
    const json b = game->Send("inspect " + name);
    ASSERT_TRUE(Ok(b)) << b.dump();
    EXPECT_GT(p.Share(b["rect"], b["color"], 40), 0.3) << name << " is not drawn where it stands";
  }
  TempDir data;
  std::unique_ptr<Game> game;
  bool skipped = false;
};

TEST_F(ScreensTest, EveryScreenShowsItsKeyElements) {
  game->Send("step 30");
  Picture loading = Shot("loading");
  if (skipped) GTEST_SKIP() << "no EGL context here: pictures are not checked";
  game->Send("wait 3");
  ExpectButton(Shot("start"), "StartPanel/btn_ClickStart");
  game->Send("tap StartPanel/btn_Setting");
  game->Send("wait 0.3");
  ExpectButton(Shot("setting"), "SettingPanel/btn_Back");
  game->Send("tap SettingPanel/btn_Back");
  game->Send("wait 0.3");
  game->Send("tap StartPanel/btn_ClickStart");
  game->Send("wait 2.5");
  const json state = game->Send("state");
  const json moves = state["level"]["solution"];
  ASSERT_GE(moves.size(), 2u);
  game->Send("drag " + moves[0][0].get<std::string>() + " scale");
  game->Send("wait 1");
  // The display's digits: dark pixels inside the display label's rect.
  Picture play = Shot("play");
  const json display = game->Send("inspect ElectronicScale/weightText");
  ASSERT_TRUE(Ok(display)) << display.dump();
  const json screen = display["screen"];
  ASSERT_TRUE(screen.is_array());
  const json around = json::array({screen[0].get<double>() - 40, screen[1].get<double>() - 12, 80, 24});
  EXPECT_GT(play.Share(around, json::array({0, 0, 0}), 60), 0.05) << "no digits on the display";
  for (size_t i = 1; i < moves.size(); ++i) game->Send("drag " + moves[i][0].get<std::string>() + " scale");
  game->Send("wait 1.5");
  ExpectButton(Shot("win"), "btn_NextLevel");
  game->Send("tap btn_NextLevel");
  game->Send("wait 0.5");
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(ScreensTest, TheFailViewShowsItsReplayButton) {
  game->Send("wait 3.1");
  game->Send("tap StartPanel/btn_ClickStart");
  game->Send("wait 2.5");
  const json state = game->Send("state");
  for (const json& p : state["props"]) game->Send("drag " + p["path"].get<std::string>() + " scale");
  game->Send("wait 2.5");
  const json views = game->Send("state")["views"];
  ASSERT_TRUE(views["fail"].get<bool>()) << views.dump();
  Picture fail = Shot("fail");
  if (skipped) GTEST_SKIP() << "no EGL context here: pictures are not checked";
  ExpectButton(fail, "btn_Replays0");
}

// The display reads as a backlit LCD: dark digits on a screen whose light
// turns green on the target and red when the scale bursts, at least 4.5:1 in
// every state. The result views leave it (and the broken scale's) in sight.
TEST_F(ScreensTest, TheDisplayKeepsItsContrastInEveryStateAndTheResultViewsLeaveItClear) {
  constexpr double kLegible = 4.5;
  const int hw = 540 * 6 / 100, hh = 540 * 14 / 1000;  // inside the display at 540 x 960
  game->Send("wait 3.1");
  game->Send("tap StartPanel/btn_ClickStart");
  game->Send("wait 2.5");
  const json solution = game->Send("state")["level"]["solution"];
  ASSERT_GE(solution.size(), 2u);
  game->Send("drag " + solution[0][0].get<std::string>() + " scale");
  game->Send("wait 1");
  const json display = game->Send("inspect ElectronicScale/Display")["screen"];
  ASSERT_TRUE(display.is_array());
  Picture neutral = Shot("lcd_neutral");
  if (skipped) GTEST_SKIP() << "no EGL context here: pictures are not checked";
  EXPECT_GE(neutral.DigitContrast(display, hw, hh), kLegible) << "at rest";

  // No element of a shown result view may lie over a display.
  auto expectClear = [&](const std::string& view, const json& at) {
    for (const char* part : {"TopCard", "BottomCard"}) {
      const json r = game->Send("inspect " + view + "/" + part)["rect"];
      ASSERT_TRUE(r.is_array()) << view << "/" << part;
      const double x = at[0], y = at[1];
      const bool apart = x + hw < r[0].get<double>() || x - hw > r[0].get<double>() + r[2].get<double>() ||
                         y + hh < r[1].get<double>() || y - hh > r[1].get<double>() + r[3].get<double>();
      EXPECT_TRUE(apart) << view << "/" << part << " " << r.dump() << " covers the display at " << at.dump();
    }
  };
  for (size_t i = 1; i < solution.size(); ++i) game->Send("drag " + solution[i][0].get<std::string>() + " scale");
  game->Send("wait 1.5");
  ASSERT_TRUE(game->Send("state")["views"]["win"].get<bool>());
  EXPECT_GE(Shot("lcd_green").DigitContrast(display, hw, hh), kLegible) << "on the target";
  expectClear("overPanels1", display);

  // Overloaded: the red flash is back at full strength half a second in.
  game->Send("tap btn_Replays1");
  game->Send("wait 0.3");
  game->Send("tap MainPanel/btn_ClickStart");
  json props = game->Send("state")["props"];
  std::sort(props.begin(), props.end(), [](const json& a, const json& b) { return a["weight"] > b["weight"]; });
  game->Send("drag " + props[0]["path"].get<std::string>() + " scale");
  game->Send("drag " + props[1]["path"].get<std::string>() + " scale 0.02");
  ASSERT_EQ(game->Send("state")["state"], "Ending");
  game->Send("wait 0.47");
  EXPECT_GE(Shot("lcd_red").DigitContrast(display, hw, hh), kLegible) << "burst";
  game->Send("wait 2");
  ASSERT_TRUE(game->Send("state")["views"]["fail"].get<bool>());
  const json broken = game->Send("inspect BrokenDisplay")["screen"];
  ASSERT_TRUE(broken.is_array());
  EXPECT_GE(Shot("lcd_broken").DigitContrast(broken, hw, hh), kLegible) << "the broken scale";
  expectClear("overPanels0", broken);
}

}  // namespace
