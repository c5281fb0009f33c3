#pragma once
// The main loop and the automation driver.
//
// App owns one World with its platform parts and advances it one frame per
// call, never blocking, so a browser can call it from its animation frame.
// The game plugs in through GameHooks: its component classes, the scene file,
// and what the driver's `state` reports about it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

class ContentLoader;
class EventLog;
class HeadlessGLContext;
class Progress;
class Services;
class Settings;

struct LaunchOptions {
  bool headless = false;
  bool driver = false;
  bool mute = false;
  bool check = false;
  std::string checkDir;    // empty: DefaultContentDir(), the content the game plays
  std::string contentDir;  // empty: DefaultContentDir()
  std::string dataDir;     // empty: DefaultDataDir()
  int width = 1080;
  int height = 1920;
  int map = -1;            // >= 0: store "Map" = map before launch
  bool sizeGiven = false;  // --size was on the command line (a window keeps its own default otherwise)
  bool noGl = false;       // --no-gl: headless runs keep the null renderer (no screenshots, quicker start)
  // --link TEXT: the address (or its fragment) the game was opened with; in
  // the browser, the page's own. What it holds is the game's to read.
  std::string link;
  std::string
      language;  // --lang CODE: the language to speak (a string table's code); empty: the game decides
  std::string today;  // --today YYYY-MM-DD: the local date the game takes as today; empty: the clock's
};

// Parses the command line; false with a message on a bad argument.
bool ParseLaunchOptions(int argc, char** argv, LaunchOptions* out, std::string* error);
std::string UsageText();
// The content folder to use when none is given: $TARE_CONTENT, an installed
// game's share/tare beside its bin/, the source tree's content/ (compiled
// in), or ./content.
std::string DefaultContentDir();
// The languages the system prefers, best first, as it names them
// ("de_DE.UTF-8", "pt-BR"): LANGUAGE's list, then LC_ALL, LC_MESSAGES and
// LANG on the desktop; navigator.languages in the browser.
std::vector<std::string> SystemLanguages();

struct GameHooks {
  std::function<void(ComponentRegistry&)> registerComponents;
  std::string sceneFile = "scene.json";
  // The cue recipe file (relative to the content folder), loaded into the
  // audio system before the scene so that sources find their clips at start-up.
  std::string clipRecipes = "audio/cues.json";
  // The music's score (relative to the content folder); empty: no music.
  std::string musicScore = "audio/music.json";
  // Adds the game's part of the driver's `state` answer.
  std::function<void(World&, nlohmann::json&)> fillState;
  // Fills the driver's `access` answer: what the game offers a keyboard and
  // a screen reader now.
  std::function<void(World&, nlohmann::json&)> fillAccess;
  // Called once after the scene loaded, before the first frame.
  std::function<void(World&, const LaunchOptions&)> afterLoad;
  // The keys the stored settings hold. Any other key a settings file holds
  // (what earlier versions kept there) is moved into the progress store at
  // start; empty: the settings hold whatever the game sets.
  std::vector<std::string> storedKeys;
  // Progress keys (names, or families "Prefix*") kept first when a damaged
  // or overfull progress store is cut down to its bounds.
  std::vector<std::string> progressKeys;
  // Adds the game's material kinds (MaterialKind) to every renderer the
  // world draws with.
  std::function<void(Renderer&)> addMaterials;
  // Called before a frame when the world's screen has a new size since the
  // last frame (a resized window, a rotated phone).
  std::function<void(World&)> screenResized;
  // Driver names that stand for an object name ("scale" -> the scale's object).
  std::vector<std::pair<std::string, std::string>> aliases;
  // The content checker's game rules: appends "file:/path: problem" lines for
  // content that loads but breaks what the game needs.
  std::function<void(World&, ContentLoader&, std::vector<std::string>&)> check;
};

// Loads every file of the content folder and runs the game's rules; prints
// each problem on standard error. Returns the process exit code (0 = clean).
int RunContentCheck(const std::string& contentDir, const GameHooks& hooks);

// What a platform puts in place of the desktop's files (the browser's
// localStorage and DOM events); an empty one keeps the desktop's.
struct PlatformParts {
  std::function<std::unique_ptr<Settings>(const GameHooks&)> settings;
  std::function<std::unique_ptr<Progress>(const GameHooks&)> progress;
  std::function<std::unique_ptr<Services>()> services;
};

class App {
 public:
  App(LaunchOptions options, GameHooks hooks, PlatformParts platform = {});
  ~App();
  // Creates the world and its platform parts, loads the scene. False with
  // every content error printed on standard error.
  bool Boot();
  // One frame; every kStoreRetrySeconds it also tries again to store what a
  // failed write left unsaved.
  void Frame(double dt);
  static constexpr double kStoreRetrySeconds = 2.0;
  // How long the platform may wait for input before the next frame, in
  // seconds of real time. 0 while the picture changes (the last frame was
  // drawn) or tweens run; otherwise until the next timed routine or delayed
  // call is due, and never more than kMaxIdleWait, so per-frame work that
  // counts time keeps in step with the clock.
  double IdleWait() const;
  static constexpr double kMaxIdleWait = 0.1;
  World& world() { return *world_; }
  const LaunchOptions& options() const { return options_; }
  const GameHooks& hooks() const { return hooks_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // Draws the world from now on (a window's renderer; after Boot).
  void AttachRenderer(std::unique_ptr<Renderer> renderer);
  Renderer* renderer() const { return renderer_.get(); }

 private:
  void SetUpHeadlessRenderer();
  void SetUpStores(const std::string& dataDir);

  LaunchOptions options_;
  GameHooks hooks_;
  PlatformParts platform_;
  double sinceStoreRetry_ = 0;
  ComponentRegistry registry_;
  std::unique_ptr<World> world_;
  std::unique_ptr<ContentLoader> loader_;
  std::vector<std::string> errors_;
  Screen framedScreen_{0, 0};  // the screen size of the last frame
  // Declared last: the renderer goes first, while its context still exists.
  std::unique_ptr<HeadlessGLContext> glContext_;
  std::unique_ptr<Renderer> renderer_;
};

// Milliseconds since the process started: since TARE_START_NS (wall-clock
// nanoseconds, set by a launcher that times a cold start) when it is set,
// else since the program was loaded.
double MillisecondsSinceStart();

// Marks the end of one step of the start-up: on the browser's performance
// timeline ("tare:" + step), where the page's benchmark reads them;
// elsewhere a line on standard error when TARE_TRACE_START is set.
void MarkStartup(const char* step);

// Registers the engine's own component classes.
void RegisterEngineComponents(ComponentRegistry& registry);

// One driver line, checked without a game. Words are split at white space;
// a word in double quotes may hold spaces ("Main Camera"), with a backslash
// before a quote or a backslash inside it. Numbers are plain decimals within each command's range; extra
// arguments, text that is not UTF-8 and control characters are refused.
struct DriverCommand {
  std::string name;                // "step", "tap" ...
  std::vector<std::string> words;  // NAME; FROM TO; K; FILE (unquoted)
  int frames = 1;                  // step
  double seconds = 0;              // wait; drag (default 0.3)
  Vec2 point{0.f};                 // press, move
  bool keyDown = false;            // key
};
// False with a sentence saying what is wrong with the line.
bool ParseDriverLine(const std::string& line, DriverCommand* out, std::string* error);

// Answers one driver command line with one JSON line (no newline).
class Driver {
 public:
  explicit Driver(App& app) : app_(app) {}
  std::string Handle(const std::string& line);
  bool quitRequested() const { return quit_; }
  static constexpr double kStep = 0.01;
  // Longer lines are refused with one answer (and not kept in memory).
  static constexpr size_t kMaxLine = 65536;

 private:
  nlohmann::json Run(const DriverCommand& c);
  nlohmann::json Wait(double seconds);
  nlohmann::json State();
  nlohmann::json Inspect(Object& o);
  nlohmann::json Drag(const DriverCommand& c);
  nlohmann::json Tap(const std::string& name);
  nlohmann::json Screenshot(const std::string& file);
  bool ScreenPointOf(const std::string& name, Vec2* out, std::string* error);
  std::string Resolve(const std::string& name) const;  // driver aliases
  void StepFrames(int n);
  App& app_;
  bool quit_ = false;
};

// Screen point of an object: a UI element's rect centre, else the projection
// of its collider's centre (its position when it has none).
bool ObjectScreenPoint(World& world, Object& o, Vec2* out);

// Runs the driver on standard input / output until `quit` or end of input.
int RunDriver(App& app);

}  // namespace tare
