/*
 * Plays the real game headless and keeps the sound it makes. PlaySession boots an App whose audio
 * backend is swapped for a MixingAudio, then PlayLevel sends text lines through SessionPlayer and
 * polls the JSON state until a win or fail view shows. The first reason written to the shared
 * error string ends the run, so the caller must pass that string in empty.
 */
#include "tools/sound/Session.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"

namespace tare::sound {

namespace {

using nlohmann::json;

// Drives the game by driver lines; the first line that fails stops the session.
class SessionPlayer {
 public:
  SessionPlayer(App& app, std::string* error) : driver_(app), error_(error) {}

  // After a failure nothing more is sent and the answer is an empty object, so callers need no
  // check after each step. Parsing without exceptions turns broken JSON into a non-object, which
  // counts as a failure too.
  json Send(const std::string& line) {
    if (failed_) return json::object();
    json answer = json::parse(driver_.Handle(line), nullptr, false);
    if (!answer.is_object() || !answer.value("ok", false)) {
      failed_ = true;
      *error_ = "'" + line + "' -> " + (answer.is_object() ? answer.dump() : "no answer");
    }
    return answer;
  }
  json State() { return Send("state"); }
  void Wait(double seconds) { Send("wait " + std::to_string(seconds)); }
  bool failed() const { return failed_; }

  // Waits up to `seconds` for `done`, a tenth of a second at a time.
  template <typename Done>
  bool WaitFor(double seconds, Done done) {
    // The limit counts the waits sent, not clock time: 6.0 seconds is about 60 rounds. The check
    // after the loop sees the state the last wait led to.
    for (double t = 0.0; t < seconds && !failed_; t += 0.1) {
      if (done(State())) return true;
      Wait(0.1);
    }
    return !failed_ && done(State());
  }

  // After a replay or a next level, the overlay that releases play.
  void ReleasePlay() {
    if (State().value("state", "") != "Start") Send("tap MainPanel/btn_ClickStart");
  }

 private:
  Driver driver_;
  std::string* error_;
  bool failed_ = false;
};

bool ViewShown(const json& state, const char* view) {
  return state.contains("views") && state["views"].value(view, false);
}

// A prop heavier than the target: on the scale alone it overshoots. Empty
// when the level has none.
std::string Overshooting(const json& state) {
  // Only a strictly heavier prop counts, and the first in list order is taken: with target 5 and
  // movable weights 3, 5 and 7 it is the 7.
  const int target = state["level"].value("target", 0);
  for (const json& p : state["props"])
    if (p.value("active", false) && p.value("isCanMove", false) && p.value("weight", 0) > target)
      return p.value("name", "");
  return "";
}

void PlayLevel(SessionPlayer& game, const SessionOptions& o, bool fail, std::string* error) {
  const json start = game.State();
  const std::string heavy = fail ? Overshooting(start) : "";
  if (!heavy.empty()) {
    game.Wait(o.think);
    game.Send("drag " + heavy + " scale");
    // False also when a driver line failed; error then holds that reason already and must not be
    // overwritten.
    if (!game.WaitFor(6.0, [](const json& s) { return ViewShown(s, "fail"); })) {
      if (error->empty())
        *error = "level " + start["level"]["number"].dump() + ": the overshoot did not fail";
      return;
    }
    game.Wait(2.0);
    game.Send("tap btn_Replays0");
    game.Wait(0.5);
    game.ReleasePlay();
  }
  // In a session that has already stopped, the missing keys read as null and the loop runs no
  // moves.
  const json solution = game.State()["level"]["solution"];
  for (const json& move : solution) {
    // A move may carry extra seconds as its third item: think 3.0 and an item of 1.5 pause for
    // 4.5.
    game.Wait(o.think + (move.size() > 2 ? move[2].get<double>() : 0.0));
    game.Send("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
  }
  if (!game.WaitFor(8.0, [](const json& s) { return ViewShown(s, "win"); })) {
    if (error->empty())
      *error = "level " + start["level"]["number"].dump() + ": the recorded solution did not win";
    return;
  }
  game.Wait(2.0);
  game.Send("tap btn_NextLevel");
  game.Wait(0.5);
  game.ReleasePlay();
}

}  // namespace

bool PlaySession(const SessionOptions& o, SessionTrack* out, std::string* error) {
  namespace fs = std::filesystem;
  std::string data = (fs::temp_directory_path() / "tare-session-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, hence the mutable string.
  if (!::mkdtemp(data.data())) {
    *error = "cannot make a data folder for the session";
    return false;
  }
  LaunchOptions launch;
  launch.headless = launch.driver = launch.noGl = true;
  launch.width = 1080;
  launch.height = 1920;
  launch.contentDir = o.content;
  launch.dataDir = data;
  GameHooks hooks = MakeGameHooks();
  MixingAudio* mixer = nullptr;
  // The mixer takes the recording backend's place before the first frame,
  // with the same recipes and score.
  hooks.afterLoad = [&](World& world, const LaunchOptions&) {
    auto audio = std::make_unique<MixingAudio>();
    // The world takes ownership, so this plain pointer is good only while the App below keeps the
    // mixer.
    mixer = audio.get();
    world.SetAudio(std::move(audio));
    std::string problem;
    if (!LoadClipRecipes(world.audio(), o.content + "/" + hooks.clipRecipes, &problem) ||
        !LoadMusicScore(world.audio(), o.content + "/" + hooks.musicScore, &problem))
      *error = problem;
  };
  bool ok = false;
  {
    // The inner block ends the App before its data folder is removed; the mix has to be copied out
    // inside it.
    App app(launch, hooks);
    if (app.Boot() && error->empty()) {
      SessionPlayer game(app, error);
      game.Wait(3.2);  // the loading panel hands over to the start panel
      game.Send("tap StartPanel/btn_ClickStart");
      game.Wait(1.0);
      // Levels are not chosen here: each PlayLevel ends by tapping through to the next one.
      for (int level = 1; level <= o.levels && error->empty(); ++level)
        PlayLevel(game, o, level == o.failOn, error);
      game.Wait(o.think);
      ok = error->empty() && !game.failed();
      out->samples = mixer->mix();
      out->cueSeconds = mixer->cueSeconds();
    } else if (error->empty()) {
      *error = "the game did not boot";
    }
  }
  fs::remove_all(data);
  return ok;
}

}  // namespace tare::sound
