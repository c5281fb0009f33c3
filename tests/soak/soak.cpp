// The monkey soak: the real game, headless, on every level template in turn,
// under random drags, taps, second fingers, cancelled touches and presses
// outside the screen, for a given number of frames. It fails on the first
// broken rule:
//   - a prop left outside the screen once everything has settled;
//   - a prop still held a second after the finger lifted;
//   - a weight below 0;
//   - Pause lasting over 10 s in play (the main panel up);
//   - resident memory growing after the first round over the levels;
//   - a store that loses anything from one boot to the next: every progress
//     key comes back at least as high (stars and kinds taught only grow),
//     the level counter never falls, the settings hold "Map" and "Level"
//     only, and neither store is ever set aside as damaged.
// Crashes and memory errors are the sanitizer build's to catch.
//
//   tare_soak [--frames N | --rounds N] [--frames-per-level N] [--seed N] [--content DIR]
//
// --rounds N (default 1) plays every level N times for --frames-per-level
// frames each (default 2000); --frames N plays N frames in all instead.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/Game.h"
#include "game/core/GameManager.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"

namespace tare {
namespace {

using nlohmann::json;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kCheckEvery = 10;       // frames between rule checks
constexpr int kSettleFrames = 100;    // finger up and nothing moving this long: all props must be on screen
constexpr int kHeldAfterLift = 100;   // frames a prop may stay held after the lift
constexpr int kLongestPause = 1000;   // frames of Pause allowed in play

struct Options {
  long frames = 0;  // 0: rounds over every level
  int rounds = 1;
  int framesPerLevel = 2000;
  unsigned seed = 1;
  std::string content;
};

struct Counts {
  long frames = 0, drags = 0, taps = 0, buttons = 0, secondFingers = 0, cancels = 0, outside = 0, levels = 0;
};

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// One visit of one level: boot, start, then the monkey for `frames` frames.
class Monkey {
 public:
  Monkey(App& app, std::mt19937& random, Counts& counts)
      : app_(app), driver_(app), random_(random), counts_(counts) {}

  // False with *failure set when a rule broke.
  bool Run(int frames, std::string* failure) {
    Command("wait 3.1");
    Command("tap StartPanel/btn_ClickStart");
    Command("wait 1.1");
    CollectButtons();
    for (int f = 0; f < frames; ++f) {
      Act();
      app_.Frame(Driver::kStep);
      if (const GameManager* gm = GameManager::Instance(app_.world()).get();
          gm && gm->player && gm->player->prop)
        touched_.insert({gm->player->prop->object().id().index, gm->player->prop->object().id().gen});
      ++counts_.frames;
      ++sinceLift_;
      if (f % kCheckEvery == 0 && !Check(failure)) return false;
    }
    return true;
  }

 private:
  json Command(const std::string& line) {
    if (line != "state" && line.rfind("inspect", 0) != 0) Note(line);
    return json::parse(driver_.Handle(line));
  }

  // The last actions, told with a failure.
  void Note(const std::string& what) {
    trail_.push_back(std::to_string(app_.world().frameCount()) + ": " + what);
    if (trail_.size() > 400) trail_.pop_front();
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  Vec2 Anywhere() { return Vec2(float(Between(0, kWidth)), float(Between(0, kHeight))); }
  Vec2 Outside() {
    const float x = float(Chance(0.5) ? Between(-600, -1) : Between(kWidth + 1, kWidth + 600));
    return Vec2(x, float(Between(-600, kHeight + 600)));
  }

  void Queue(InputEvent::Type type, Vec2 at, int pointer) {
    static const char* const kNames[] = {"down", "move", "up", "cancel"};
    if (type != InputEvent::Type::PointerMove)
      Note(std::string(kNames[int(type)]) + " " + std::to_string(pointer) + " at " + std::to_string(int(at.x)) +
           "," + std::to_string(int(at.y)));
    InputEvent e;
    e.type = type;
    e.position = at;
    e.pointer = pointer;
    app_.world().input().Queue(e);
  }

  void CollectButtons() {
    buttons_.clear();
    app_.world().ForEachObject([&](Object& o) {
      if (o.Get<Button>()) buttons_.push_back(o.Path());
    });
  }

  // A point to drag from or to: a prop, the scale, anywhere, or off the screen.
  Vec2 Target() {
    const int pick = Between(0, 9);
    if (pick < 5 && !propPoints_.empty()) return propPoints_[size_t(Between(0, int(propPoints_.size()) - 1))];
    if (pick < 7 && scalePoint_) return *scalePoint_;
    if (pick < 9) return Anywhere();
    return Outside();
  }

  void StartGesture() {
    const int kind = Between(0, 99);
    if (kind < 60) {  // a drag, sometimes with a second finger
      from_ = Target();
      to_ = Target();
      length_ = Between(3, 60);
      step_ = 0;
      dragging_ = true;
      second_ = Chance(0.25) ? Between(1, length_) : -1;
      Queue(InputEvent::Type::PointerDown, from_, 1);
      ++counts_.drags;
    } else if (kind < 80) {
      const Vec2 at = Chance(0.9) ? Anywhere() : Outside();
      Queue(InputEvent::Type::PointerDown, at, 1);
      Queue(InputEvent::Type::PointerUp, at, 1);
      ++counts_.taps;
      sinceLift_ = 0;
    } else if (kind < 90 && !buttons_.empty()) {
      const std::string& path = buttons_[size_t(Between(0, int(buttons_.size()) - 1))];
      Command("tap \"" + path + "\"");  // refused when hidden: that is fine
      ++counts_.buttons;
      sinceLift_ = 0;
    } else {  // a press outside the screen, dragged about out there
      from_ = Outside();
      to_ = Outside();
      length_ = Between(3, 30);
      step_ = 0;
      dragging_ = true;
      second_ = -1;
      Queue(InputEvent::Type::PointerDown, from_, 1);
      ++counts_.outside;
    }
  }

  void ContinueGesture() {
    ++step_;
    const float t = float(step_) / float(length_);
    Queue(InputEvent::Type::PointerMove, from_ + (to_ - from_) * t, 1);
    if (step_ == second_) {  // another finger comes down, wanders and lifts
      const Vec2 at = Anywhere();
      Queue(InputEvent::Type::PointerDown, at, 2);
      Queue(InputEvent::Type::PointerMove, Anywhere(), 2);
      if (Chance(0.7)) Queue(InputEvent::Type::PointerUp, at, 2);
      ++counts_.secondFingers;
    }
    if (step_ < length_) return;
    const bool cancel = Chance(0.1);
    Queue(cancel ? InputEvent::Type::PointerCancel : InputEvent::Type::PointerUp, to_, 1);
    Queue(InputEvent::Type::PointerUp, to_, 2);  // the second finger, if it is still down
    counts_.cancels += cancel;
    dragging_ = false;
    sinceLift_ = 0;
  }

  // Keeps the run in play: a panel that stays up too long gets its button.
  void KeepPlaying() {
    const std::string& panel = panel_;
    if (panelFrames_ < 300) return;
    if (panel == "StartPanel") Command("tap StartPanel/btn_ClickStart");
    if (panel == "SettingPanel") Command("tap SettingPanel/btn_Back");
    if (panel == "OverPanel") Command(Chance(0.5) ? "tap btn_NextLevel" : "tap OverPanel/btn_Replays0");
    if (panel == "OverPanel") Command("tap OverPanel/btn_Replays1");
    if (panel == "MainPanel" && Chance(0.5)) Command("tap MainPanel/btn_ClickStart");
    panelFrames_ = 0;
  }

  // Bursts of gestures with rests between them, long enough for everything
  // to settle and be judged.
  void Act() {
    if (dragging_) return ContinueGesture();
    if (rest_ > 0) {
      --rest_;
      return;
    }
    KeepPlaying();
    if (!Chance(0.08)) return;
    StartGesture();
    if (Chance(0.15)) rest_ = Between(kSettleFrames + 50, 3 * kSettleFrames);
  }

  bool Fail(std::string* failure, const std::string& what, const json& state) {
    *failure = what + " (frame " + std::to_string(app_.world().frameCount()) + ", level template " +
               state["level"]["map"].dump() + ")\nlast actions:\n";
    for (const std::string& t : trail_) *failure += "  " + t + "\n";
    *failure += state.dump().substr(0, 3000);
    return false;
  }

  bool Check(std::string* failure) {
    const json s = Command("state");
    const std::string panel = s.value("panel", "");
    const std::string now = panel + " " + s.value("state", "") +
                            (Command("inspect MainPanel/btn_ClickStart").value("active", false) ? " overlay" : "");
    if (now != lastSeen_) Note("now " + now);
    lastSeen_ = now;
    panelFrames_ = panel == panel_ ? panelFrames_ + kCheckEvery : 0;
    panel_ = panel;
    propPoints_.clear();
    bool settledNow = !dragging_ && sinceLift_ > 2 && s["state"] == "Start" && s["held"].is_null();
    for (const json& p : s["props"]) {
      if (p["weight"].get<int>() < 0) return Fail(failure, "the weight of " + p["path"].dump() + " is below 0", s);
      if (!p["active"].get<bool>()) continue;
      if (p["screen"].is_array()) propPoints_.push_back(Vec2(p["screen"][0].get<float>(), p["screen"][1].get<float>()));
      if (!p["isCanMove"].get<bool>()) settledNow = false;
    }
    const json scale = Command("inspect scale");
    if (scale["screen"].is_array()) scalePoint_ = Vec2(scale["screen"][0].get<float>(), scale["screen"][1].get<float>());
    settled_ = settledNow ? settled_ + kCheckEvery : 0;
    if (settled_ >= kSettleFrames) {
      for (const json& p : s["props"]) {
        if (!p["active"].get<bool>()) continue;
        const bool on = p["screen"].is_array() && p["screen"][0] >= 0 && p["screen"][0] <= kWidth &&
                        p["screen"][1] >= 0 && p["screen"][1] <= kHeight;
        if (!on) return Fail(failure, p["path"].dump() + " is left outside the screen", s);
      }
      if (const std::string astray = AwayFromRest(); !astray.empty())
        return Fail(failure, astray + " is left where a finger dropped it, away from its rest pose", s);
    }
    held_ = !dragging_ && !s["held"].is_null() ? held_ + kCheckEvery : 0;
    if (held_ > kHeldAfterLift) return Fail(failure, s["held"].dump() + " stays held after the finger lifted", s);
    // In play: the main panel without its tap-to-start overlay (which holds
    // Pause on purpose until it is tapped).
    const bool inPlay = panel == "MainPanel" && !Command("inspect MainPanel/btn_ClickStart").value("active", true);
    pause_ = inPlay && s["state"] == "Pause" ? pause_ + kCheckEvery : 0;
    if (pause_ > kLongestPause) return Fail(failure, "Pause lasts over 10 s in play", s);
    return true;
  }

  // A prop that a finger held and that is neither on the scale nor at its
  // rest pose, once nothing moves: a drag that ended without putting it back.
  std::string AwayFromRest() {
    std::string found;
    app_.world().ForEachObject([&](Object& o) {
      const Prop* p = o.Get<Prop>();
      if (!found.empty() || !p || !o.activeInHierarchy() || p->isOnScale || !touched_.count({o.id().index, o.id().gen})) return;
      for (const Object* up = o.parent(); up; up = up->parent())
        if (up->Get<Prop>()) return;  // it moves with the prop it belongs to
      if (glm::length(o.transform().position() - p->initPos()) > 1e-3f) found = o.Path();
    });
    return found;
  }

  App& app_;
  Driver driver_;
  std::mt19937& random_;
  Counts& counts_;
  std::vector<std::string> buttons_;
  std::vector<Vec2> propPoints_;
  std::optional<Vec2> scalePoint_;
  bool dragging_ = false;
  Vec2 from_{0.f}, to_{0.f};
  int length_ = 0, step_ = 0, second_ = -1;
  int sinceLift_ = 1000, settled_ = 0, held_ = 0, pause_ = 0, panelFrames_ = 0, rest_ = 0;
  std::string panel_, lastSeen_;
  std::deque<std::string> trail_;
  std::set<std::pair<uint32_t, uint32_t>> touched_;  // slot and generation of props a finger held
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--frames")
      o->frames = std::atol(v);
    else if (a == "--rounds")
      o->rounds = std::atoi(v);
    else if (a == "--frames-per-level")
      o->framesPerLevel = std::atoi(v);
    else if (a == "--seed")
      o->seed = unsigned(std::atol(v));
    else if (a == "--content")
      o->content = v;
    else
      return false;
  }
  return o->frames >= 0 && o->rounds > 0 && o->framesPerLevel > 0;
}

// What the stores held when the last visit ended, and whether the new boot
// gave all of it back.
struct Kept {
  json progress = json::object();
  int32_t level = 0;

  void Take(World& w) {
    progress = w.progress().All();
    level = w.settings().GetInt("Level");
  }
  std::string Lost(World& w) const {
    for (const auto& [key, value] : w.settings().All())
      if (key != "Map" && key != "Level") return "the settings hold \"" + key + "\"";
    if (w.settings().GetInt("Level") < level)
      return "the level counter fell from " + std::to_string(level) + " to " +
             std::to_string(w.settings().GetInt("Level"));
    for (const auto& [key, value] : progress.items()) {
      const json now = w.progress().Get(key);
      if (now.is_null() || (value.is_number_integer() && now.get<int64_t>() < value.get<int64_t>()))
        return "the progress lost \"" + key + "\" (" + value.dump() + ", now " + now.dump() + ")";
    }
    auto* settings = dynamic_cast<StoredSettings*>(&w.settings());
    auto* stored = dynamic_cast<StoredProgress*>(&w.progress());
    if (settings && !settings->setAside().empty()) return "the settings were set aside as damaged";
    if (stored && !stored->setAside().empty()) return "the progress was set aside as damaged";
    return {};
  }
};

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tare_soak [--frames N | --rounds N] [--frames-per-level N] [--seed N] [--content DIR]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "tare-soak-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 2;
  const std::string data = tmpl;

  std::mt19937 random(options.seed);
  Counts counts;
  int levels = 0;
  long firstRoundKiB = 0, peakKiB = 0;
  std::string failure;
  Kept kept;
  long frames = options.frames;  // known once the first boot tells the number of levels
  for (int visit = 0; (frames == 0 || counts.frames < frames) && failure.empty(); ++visit) {
    LaunchOptions launch;
    launch.headless = launch.driver = launch.noGl = launch.mute = true;
    launch.width = kWidth;
    launch.height = kHeight;
    launch.dataDir = data;
    launch.contentDir = options.content;
    launch.map = levels > 0 ? visit % levels : 0;
    App app(launch, MakeGameHooks());
    if (!app.Boot()) {
      failure = "the game did not boot";
      break;
    }
    if (levels == 0) levels = json::parse(Driver(app).Handle("state"))["level"]["count"].get<int>();
    failure = kept.Lost(app.world());
    if (!failure.empty()) break;
    if (frames == 0) frames = long(options.rounds) * levels * options.framesPerLevel;
    const long left = frames - counts.frames;
    Monkey monkey(app, random, counts);
    monkey.Run(int(std::min<long>(left, options.framesPerLevel)), &failure);
    kept.Take(app.world());
    ++counts.levels;
    const long kib = ResidentKiB();
    if (visit < levels) firstRoundKiB = std::max(firstRoundKiB, kib);
    peakKiB = std::max(peakKiB, kib);
    if ((visit + 1) % levels == 0)
      std::printf("soak: round %d over the %d levels done, %ld frames, resident %ld MiB\n", (visit + 1) / levels,
                  levels, counts.frames, kib / 1024);
    std::fflush(stdout);
  }
  fs::remove_all(data);
  const bool rounds = counts.levels > levels;
  const long allowed = firstRoundKiB + std::max(16L * 1024, firstRoundKiB / 5);
  std::printf(
      "soak: %ld frames over %ld level visits (%d templates): %ld drags, %ld taps, %ld button taps, "
      "%ld second fingers, %ld cancels, %ld presses outside; resident %ld MiB after the first round, %ld MiB "
      "at most\n",
      counts.frames, counts.levels, levels, counts.drags, counts.taps, counts.buttons, counts.secondFingers,
      counts.cancels, counts.outside, firstRoundKiB / 1024, peakKiB / 1024);
  if (failure.empty() && rounds && peakKiB > allowed)
    failure = "resident memory grew from " + std::to_string(firstRoundKiB / 1024) + " MiB to " +
              std::to_string(peakKiB / 1024) + " MiB";
  if (!failure.empty()) {
    std::fprintf(stderr, "soak: FAILED: %s\n", failure.c_str());
    return 1;
  }
  std::printf("soak: passed%s\n", rounds ? "" : " (one round only: memory growth not judged)");
  return 0;
}

}  // namespace
}  // namespace tare

int main(int argc, char** argv) { return tare::Main(argc, argv); }
