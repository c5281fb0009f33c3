#pragma once
// The real game in the test's process, under the driver, on the shipped
// content, with or without its presentation components (the drawn-only
// layer). With `pictures`, drawn by the GL renderer as a window draws (every
// frame, unchanged ones skipped) where EGL works.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "game/Game.h"
#include "game/effects/ActionFrame.h"
#include "game/effects/BadgeFront.h"
#include "game/effects/BadgeSize.h"
#include "game/effects/CapacityGauge.h"
#include "game/effects/CutCover.h"
#include "game/effects/FireTimer.h"
#include "game/effects/MovePreview.h"
#include "game/effects/OutcomeJuice.h"
#include "game/effects/PartnerHighlight.h"
#include "game/effects/PromptFade.h"
#include "game/effects/PropFeel.h"
#include "game/effects/ShowFade.h"
#include "tests/support/PlayList.h"

namespace tare::test {

struct SessionOptions {
  bool presentation = true;
  const char* level = "fire_01.json";  // the level file played first
  bool pictures = false;
  // Runs once the scene is loaded, before the first level is set up: a test
  // may edit the level templates there.
  std::function<void(World&)> afterLoad;
  int map = -1;  // without a level: the "Map" stored before launch (-1: none)
};

class Session {
 public:
  Session(const std::string& dataDir, const SessionOptions& options) {
    LaunchOptions o;
    o.headless = o.driver = o.mute = true;
    o.noGl = !options.pictures;
    if (options.pictures) {  // what the pictures need, sooner
      o.width = 540;
      o.height = 960;
      o.sizeGiven = true;
    }
    o.contentDir = std::string(TARE_SOURCE_DIR) + "/content";
    o.dataDir = dataDir;
    o.map = options.level ? PlayListIndex(options.level) : options.map;
    GameHooks hooks = MakeGameHooks();
    const auto gameAfterLoad = hooks.afterLoad;
    hooks.afterLoad = [gameAfterLoad, options](World& w, const LaunchOptions& lo) {
      if (gameAfterLoad) gameAfterLoad(w, lo);
      if (!options.presentation) DisablePresentation(w);
      if (options.afterLoad) options.afterLoad(w);
    };
    app_ = std::make_unique<App>(o, hooks);
    booted_ = app_->Boot();
    driver_ = std::make_unique<Driver>(*app_);
    // The headless renderer draws only for a screenshot: put a window's in
    // its place, in the context the app made.
    if (options.pictures && booted_ && !dynamic_cast<NullRenderer*>(app_->renderer())) {
      std::string error;
      if (auto r = CreateGLRenderer(GLRendererOptions{}, &error)) app_->AttachRenderer(std::move(r));
    }
  }
  Session(const std::string& dataDir, bool presentation, const char* level = "fire_01.json",
          bool pictures = false)
      : Session(dataDir, SessionOptions{presentation, level, pictures, nullptr}) {}

  bool booted() const { return booted_; }
  // Null without EGL.
  Renderer* drawing() {
    Renderer* r = app_->renderer();
    return r && !dynamic_cast<NullRenderer*>(r) ? r : nullptr;
  }
  nlohmann::json Send(const std::string& line) {
    const nlohmann::json answer = nlohmann::json::parse(driver_->Handle(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  World& world() { return app_->world(); }

  // Every component of the drawn-only layer, switched off.
  static void DisablePresentation(World& w) {
    for (PropFeel* c : w.FindAll<PropFeel>()) c->SetEnabled(false);
    for (PartnerHighlight* c : w.FindAll<PartnerHighlight>()) c->SetEnabled(false);
    for (OutcomeJuice* c : w.FindAll<OutcomeJuice>()) c->SetEnabled(false);
    for (BadgeFront* c : w.FindAll<BadgeFront>()) c->SetEnabled(false);
    for (BadgeSize* c : w.FindAll<BadgeSize>()) c->SetEnabled(false);
    for (PromptFade* c : w.FindAll<PromptFade>()) c->SetEnabled(false);
    for (ShowFade* c : w.FindAll<ShowFade>()) c->SetEnabled(false);
    for (CutCover* c : w.FindAll<CutCover>()) c->SetEnabled(false);
    for (CapacityGauge* c : w.FindAll<CapacityGauge>()) c->SetEnabled(false);
    for (MovePreview* c : w.FindAll<MovePreview>()) c->SetEnabled(false);
    for (FireTimer* c : w.FindAll<FireTimer>()) c->SetEnabled(false);
    for (ActionFrame* c : w.FindAll<ActionFrame>()) c->SetEnabled(false);
  }

 private:
  std::unique_ptr<App> app_;
  std::unique_ptr<Driver> driver_;
  bool booted_ = false;
};

}  // namespace tare::test
