// The content checker's game rules: what the scene and the level templates
// must hold beyond loading cleanly. Each problem is one line,
// "file:/json/pointer: what is wrong; what is expected".

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/modes/ChapterBook.h"
#include "game/core/OverManager.h"
#include "game/effects/BigScenery.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/Prop.h"
#include "game/solver/LevelView.h"
#include "game/ui/UIManager.h"
#include "tools/checker/Checker.h"
#include "tools/checker/CheckerLocal.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/Framing.h"
#include "tools/checker/Strings.h"
#include "tools/solver/SolverReport.h"

namespace tare {

namespace {

using namespace checker;
using nlohmann::json;

// These paths are relative to the content root. Reports print them as they stand, while CheckAudio
// puts loader_.root() in front of the two audio paths to open the files.
constexpr const char* kSceneFile = "scene.json";
constexpr const char* kRecipeFile = "audio/cues.json";
constexpr const char* kScoreFile = "audio/music.json";
// Fields of scene components that are set at run time, or authored and never
// read: an empty value there is no fault.
const std::vector<std::string> kUncheckedRefs = {"currentMap", "mapTest", "m", "prop"};
// Names the game gives objects in play (burnt wood, a melted ice sheet). A
// recorded move may name an object by its new name, which no object carries
// in the file; the replay in play is what proves such a move.
const std::vector<std::string> kPlayNames = {DataManager::name_Charcoal, "CharcoalHalf",
                                             DataManager::name_Waterlogging};

// Compares only the last path segment, with a sibling number cut off. "Table/CharcoalHalf#2"
// becomes "CharcoalHalf#2", then "CharcoalHalf", which is in the list. The suffix is cut only when
// at least one digit and nothing but digits follow the last '#', so "CharcoalHalf#" or
// "CharcoalHalf#b" stays whole and does not match.
bool NamedInPlay(const std::string& name) {
  const size_t slash = name.rfind('/');
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // "CharcoalHalf#2": the second sibling of that name, as paths write it.
  if (const size_t hash = last.rfind('#');
      hash != std::string::npos && hash + 1 < last.size() &&
      last.find_first_not_of("0123456789", hash + 1) == std::string::npos)
    last.resize(hash);
  return std::find(kPlayNames.begin(), kPlayNames.end(), last) != kPlayNames.end();
}

// ---------------------------------------------------------------- references

// Visits every reference field of a component (inside arrays and records
// too) and reports the empty ones.
class UnsetRefs : public Fields {
 public:
  // An empty prefix marks the top level of a component. Visitors for nested records get the path
  // so far plus a slash, so the reported field reads as a path below the component.
  UnsetRefs(std::function<void(const std::string& field, const std::string& wanted)> report,
            std::string prefix = "")
      : report_(std::move(report)), prefix_(std::move(prefix)) {}

  // The kUncheckedRefs exemption holds only at the top level of a component. A field called "prop"
  // inside a nested record is still checked, because its visitor has a prefix.
  void Visit(const char* name, const FieldInfo& f) override {
    if (prefix_.empty() &&
        std::find(kUncheckedRefs.begin(), kUncheckedRefs.end(), name) != kUncheckedRefs.end())
      return;
    Check(prefix_ + Escape(name), f);
  }

 private:
  // Descends through arrays by index and through records by a fresh visitor until it meets a
  // reference. An unset third element of "maps" is reported as "maps/2". An empty array has no
  // elements to visit and so gives no report here.
  void Check(const std::string& path, const FieldInfo& f) {
    switch (f.kind) {
      case FieldKind::CompRef:
        if (!static_cast<const ComponentRef*>(f.ptr)->getBase())
          report_(path, std::string("a path to an object with a ") + (f.refType ? f.refType : "matching") +
                            " component");
        return;
      case FieldKind::ObjRef:
        if (!static_cast<const ObjRef*>(f.ptr)->get()) report_(path, "a path to an object");
        return;
      case FieldKind::Array: {
        const size_t n = f.array->size(f.ptr);
        for (size_t i = 0; i < n; ++i) Check(path + "/" + std::to_string(i), f.array->element(f.ptr, i));
        return;
      }
      case FieldKind::Struct: {
        // The record declares its own fields to this inner visitor, which shares the report
        // callback, so arrays of records nest to whatever depth the types do.
        UnsetRefs inner(report_, path + "/");
        f.declare(f.ptr, inner);
        return;
      }
      default:
        return;
    }
  }

  std::function<void(const std::string&, const std::string&)> report_;
  std::string prefix_;
};

// ---------------------------------------------------------------- the checks

class Checker {
 public:
  // The world, the loader, the problem list and the options must all outlive the checker. The
  // options are kept by reference, not copied.
  Checker(World& world, ContentLoader& loader, std::vector<std::string>& problems,
          const CheckOptions& options)
      : world_(world),
        loader_(loader),
        report_(problems),
        scene_(loader, kSceneFile, false),
        options_(options) {}

  void Run();

 private:
  // One entry for each element of MapManager.maps, in list order, so an index into levels_ can be
  // compared with noJoinInCirc. The map pointer may be null, and Run skips such an entry.
  struct Level {
    std::string file;
    Map* map = nullptr;  // the template's
  };

  bool CheckManagers();
  bool CheckRefs();
  void CheckScale();
  void CheckCamera();
  void CheckAudio();
  void CheckLevelList();
  void CheckTags();
  void CheckTagsIn(Object& root, const FileMap& file, const Object* base);
  // True when the recorded solution names objects of the level.
  bool CheckLevel(const Level& level, Object& root);
  // Without searchOnly every file passes. With it only the listed files do, so searchOnly with an
  // empty list turns the search off for all levels. Framed follows the same pattern.
  bool Searched(const std::string& file) const {
    return !options_.searchOnly ||
           std::find(options_.searched.begin(), options_.searched.end(), file) != options_.searched.end();
  }
  bool Framed(const std::string& file) const {
    return !options_.framedOnly ||
           std::find(options_.framed.begin(), options_.framed.end(), file) != options_.framed.end();
  }
  void CheckLayout(const FileMap& file, Map& map, Object& root, const std::vector<Object*>& props);
  void CheckWeights(const FileMap& file, Object& root, const std::vector<Object*>& props);
  void CheckRest(const FileMap& file, Object& root);
  void CheckBadgeTexts(const FileMap& file, Object& root);
  void CheckSlots(const FileMap& file, Map& map, Object& root, const std::vector<Object*>& props);
  void CheckSolution(const FileMap& file, Map& map, Object& root);
  // Objects matching a driver name (name or path suffix) in the scene and
  // the level tree `root` (written with its own root name first).
  struct Hit {
    std::string path;
    // Null when the name matched an object of the scene and not one of the level. CheckSolution
    // relies on this to tell the two cases apart.
    Object* object;
  };
  std::vector<Hit> Resolve(const std::string& name, Object& root) const;

  std::string SceneComponent(Component& c) const {
    return scene_.ComponentAt(Segments(c.object(), nullptr), c.TypeName());
  }

  World& world_;
  ContentLoader& loader_;
  Report report_;
  FileMap scene_;
  const CheckOptions& options_;
  // Filled by CheckLevelList and read by the level loop in Run, so that check has to come first.
  std::vector<Level> levels_;
};

// Runs the scene-wide checks first, whatever they find, then the rules for each level. The results
// of CheckManagers and CheckRefs decide how far it goes: a missing manager ends the run before the
// levels, and an unset reference leaves the levels to be checked as templates, with no frame run
// and no framing or solver rules.
void Checker::Run() {
  const bool managers = CheckManagers();
  const bool refs = CheckRefs();
  CheckScale();
  CheckCamera();
  CheckAudio();
  CheckLevelList();
  CheckTags();
  CheckStrings(world_, loader_, report_);
  // The code below dereferences the MapManager instance without a test. CheckManagers has already
  // reported what is missing.
  if (!managers) return;

  // With every reference set the game can start: run its start-up frame and
  // then try each level as the game builds it, one at a time. Otherwise the
  // templates are checked as written.
  const bool run = refs;
  if (run) {
    world_.Frame(0.01);
    // The level the game itself opened is switched off, so that it does not act in the scene
    // beside the copies made below.
    if (Map* current = MapManager::Instance(world_)->currentMap.get()) current->object().SetActive(false);
    CheckResultCards(world_, loader_, report_);
  }
  DesignRules design(loader_, report_);
  const MapManager& maps = *MapManager::Instance(world_);
  // A negative noJoinInCirc, already reported by CheckLevelList, is raised to 0 here. Cast
  // straight to size_t, -1 would become a huge index and no level would count as past the loop
  // start.
  const size_t loopStart = static_cast<size_t>(std::max(0, maps.noJoinInCirc));
  std::vector<std::pair<std::string, bool>> breathers;
  // A level without a map still gets an entry, with false, so positions in this list stay those of
  // levels_ and loopStart means the same in both.
  for (const Level& level : levels_) breathers.push_back({level.file, level.map && level.map->breather});
  design.List(breathers, loopStart);
  // The scene paths are taken here, before the loop makes its first level copy, so they hold no
  // object of such a copy.
  SolverRules solverRules(loader_, report_, design, ScenePaths(world_));
  for (size_t i = 0; i < levels_.size(); ++i) {
    const Level& level = levels_[i];
    if (!level.map) continue;
    // Tested on the template before anything is instantiated. A level over the limit skips the
    // layout, weight and solution rules as well as the solver.
    if (TooManyProps(level.map->object())) {
      report_.Add(
          level.file, FileMap(loader_, level.file, true).ObjectAt({}),
          "the level holds " + std::to_string(PropCount(level.map->object())) +
              " props (hidden pieces included), more than the " + std::to_string(kMaxLevelProps) +
              " the checker can prove a level with in bounded time and memory, so none of its rules were "
              "tried; expected at most " +
              std::to_string(kMaxLevelProps) + " props");
      continue;
    }
    // Without a started game the template itself is checked, and the framing and solver rules are
    // left out.
    if (!run) {
      CheckLevel(level, level.map->object());
      continue;
    }
    // The checks work on a live copy that has had one frame to set itself up, so the template is
    // not changed by play. Another frame runs after Destroy, before the next level is
    // instantiated.
    Object& copy = world_.Instantiate(level.map->object());
    world_.Frame(0.01);
    const bool named = CheckLevel(level, copy);
    if (Framed(level.file)) CheckFraming(world_, loader_, report_, design, level.file, copy);
    world_.Destroy(copy);
    world_.Frame(0.01);
    // Example: with noJoinInCirc 5, the level at index 4 is not past the loop start, while the one
    // at index 5 is, unless its map is marked as an introduction.
    const bool past = i >= loopStart && !level.map->introduction;
    // The solver rules get the template, since the copy is destroyed by now. They are also told
    // whether the names in the recorded solution held up in CheckLevel.
    solverRules.Level(level.file, level.map->object(), Searched(level.file), named, past);
  }
  // The framing check and the solver rules were both handed this object for each level they tried,
  // so it may be finished only after the last one.
  design.Finish();
}

// Reports every missing manager instead of stopping at the first, and returns true only when all
// are there. The creation order checked at the end does not affect the result.
bool Checker::CheckManagers() {
  struct Need {
    const char* type;
    bool present;
  };
  const Need needs[] = {{"GameManager", bool(GameManager::Instance(world_))},
                        {"MapManager", bool(MapManager::Instance(world_))},
                        {"OverManager", bool(OverManager::Instance(world_))},
                        {"UIManager", bool(UIManager::Instance(world_))},
                        {"AudioManager", bool(AudioManager::Instance(world_))},
                        {"VibrateManager", bool(VibrateManager::Instance(world_))}};
  bool all = true;
  for (const Need& n : needs) {
    if (n.present) continue;
    all = false;
    report_.Add(kSceneFile, "/objects",
                std::string("has no ") + n.type + "; expected one object with a " + n.type + " component");
  }
  if (AudioManager* audio = AudioManager::Instance(world_).get(); audio && GameManager::Instance(world_)) {
    // Creation order is scene order: the cue sources must exist before the
    // game manager's first-frame step plays and stops cues.
    const auto roots = world_.roots();
    // Gives the position among the root objects. An object that is not a root gets the size of the
    // list, which places it after all roots.
    const auto at = [&](Object& o) { return std::find(roots.begin(), roots.end(), &o) - roots.begin(); };
    if (at(audio->object()) > at(GameManager::Instance(world_)->object()))
      report_.Add(kSceneFile, scene_.ObjectAt(Segments(audio->object(), nullptr)),
                  "the AudioManager comes after the GameManager; expected it first, so that its cue sources "
                  "exist before the game manager's first-frame step");
  }
  return all;
}

// Success is measured by the report count: true means this pass added no problem, whatever earlier
// checks had found. Run starts the game only on true.
bool Checker::CheckRefs() {
  const size_t before = report_.count();
  world_.ForEachObject([&](Object& o) {
    for (auto& c : o.components()) {
      const std::string ptr = SceneComponent(*c);
      // The visitor supplies the path below the component, and the component's own pointer goes in
      // front of it. The third entry of a list field "maps" thus ends in "/maps/2".
      UnsetRefs visitor([&](const std::string& field, const std::string& wanted) {
        report_.Add(kSceneFile, ptr + "/" + field,
                    std::string(c->TypeName()) + "." + field + " of '" + o.Path() +
                        "' is not set; expected " + wanted);
      });
      c->Declare(visitor);
    }
  });
  return report_.count() == before;
}

// Returns quietly when there is no GameManager, which CheckManagers reports, or no scale to look
// at.
void Checker::CheckScale() {
  GameManager* gm = GameManager::Instance(world_).get();
  ElectronicScale* scale = gm ? gm->electronicScale.get() : nullptr;
  if (!scale) return;
  Object& o = scale->object();
  const std::string ptr = scene_.ObjectAt(Segments(o, nullptr));
  if (o.tag == DataManager::tag_Prop)
    report_.Add(kSceneFile, ptr,
                "the scale '" + o.Path() + "' is tagged Prop; expected another tag, since props " +
                    "treat every object tagged Prop as a partner");
  BoxCollider* trigger = ScaleTrigger(world_);
  if (!trigger) {
    report_.Add(kSceneFile, ptr, "the scale has no trigger BoxCollider; expected one over its plate");
    // Without a trigger there is no box to measure the plate by, so the placement test below has
    // to be skipped.
    return;
  }
  const OrientedBox box = WorldBox(*trigger);
  // The point is asked for at the height of the trigger's centre, so the test turns on where it
  // lies across the plate and not on how high a prop stands.
  if (!OverFootprint(box, rules::SinglePropPoint(box.center.y)))
    report_.Add(
        kSceneFile, scene_.ComponentAt(Segments(o, nullptr), "BoxCollider"),
        "the single-prop point (10, 15.7) is not over the scale's trigger; expected the plate centred there");
}

void Checker::CheckCamera() {
  GameManager* gm = GameManager::Instance(world_).get();
  Camera* cam = gm ? gm->mCamera.get() : nullptr;
  if (!cam) return;
  const std::vector<std::string> at = Segments(cam->object(), nullptr);
  // Written as a negated range so that a NaN is reported too: both comparisons are false for it.
  // The clip range test below works the same way, and there equal near and far values also fail.
  if (!(cam->fieldOfView > 0.f && cam->fieldOfView < 180.f))
    report_.Add(kSceneFile, scene_.FieldAt(at, "Camera", "fieldOfView"),
                "the camera's field of view is " + Num(cam->fieldOfView) +
                    "; expected more than 0 and less than 180");
  if (!(cam->nearClip > 0.f && cam->farClip > cam->nearClip))
    report_.Add(kSceneFile, scene_.ComponentAt(at, "Camera"),
                "the camera's clip range is " + Num(cam->nearClip) + " to " + Num(cam->farClip) +
                    "; expected 0 < nearClip < farClip");
  // Turns the forward axis (0, 0, 1) by the rotation and looks at the size of its y part. The
  // limit 0.001 is a tilt of about 0.06 degrees. A view ray that runs level never meets a
  // horizontal plane, which is why a drag could not be projected.
  auto looksDown = [](Quat q) { return std::fabs((q * Vec3(0, 0, 1)).y) > 1e-3f; };
  if (!looksDown(cam->object().transform().rotation()))
    report_.Add(
        kSceneFile, scene_.ObjectAt(at) + "/rotation",
        "the camera looks level; expected it to look down (forward y not 0), or the drag cannot project");
  BigScenery* scenery = gm->bigScenery.get();
  if (!scenery) return;
  const std::vector<std::string> sat = Segments(scenery->object(), nullptr);
  // The three lists are indexed by view, entry 0 for the menu and entry 1 for play. Fewer than two
  // entries is a problem, while extra ones pass.
  const struct {
    const char* field;
    size_t size;
  } views[] = {{"cameraPos", scenery->cameraPos.size()},
               {"cameraRotate", scenery->cameraRotate.size()},
               {"lightRotate", scenery->lightRotate.size()}};
  for (const auto& v : views)
    if (v.size < 2)
      report_.Add(
          kSceneFile, scene_.FieldAt(sat, "BigScenery", v.field),
          std::string("has ") + std::to_string(v.size) + " entries; expected 2 (menu view, play view)");
  // The scene's own camera rotation was tested above, but each rotation listed here is a view the
  // camera can be given, so each has to pass the same test. The entry's index ends the pointer.
  for (size_t i = 0; i < scenery->cameraRotate.size(); ++i)
    if (!looksDown(QuatFromEuler(scenery->cameraRotate[i])))
      report_.Add(kSceneFile, scene_.FieldAt(sat, "BigScenery", "cameraRotate") + "/" + std::to_string(i),
                  "the view " + VecText(scenery->cameraRotate[i]) +
                      " looks level; expected the camera to look down (forward y not 0)");
}

// Follows the chain from cue name to sound: each name the game knows needs an entry in audioTypes,
// and each entry needs a clip that has a recipe. The recipe and score files are checked on their
// own in between.
void Checker::CheckAudio() {
  AudioManager* audio = AudioManager::Instance(world_).get();
  if (!audio) return;
  const std::string ptr = SceneComponent(*audio) + "/audioTypes";
  int count = 0;
  const char* const* names = DataManager::AudioNames(&count);
  for (int i = 0; i < count; ++i) {
    const bool found = std::any_of(audio->audioTypes.begin(), audio->audioTypes.end(),
                                   [&](const AudioType& t) { return t.name == names[i]; });
    if (!found)
      report_.Add(
          kSceneFile, ptr,
          std::string("has no entry named '") + names[i] + "'; expected one entry for every cue name");
  }
  // The sound files get the game's own checks; the cue recipes are made as
  // the game makes them, so a recipe that reads but sounds of nothing is found.
  const std::string recipeFile = loader_.root() + "/" + kRecipeFile;
  // The second argument follows soundsReadOnly: with that option set, the recipes are not asked to
  // be made, only read.
  for (const SoundProblem& p : CheckClipRecipeFile(recipeFile, !options_.soundsReadOnly))
    report_.Add(kRecipeFile, p.pointer, p.message);
  for (const SoundProblem& p : CheckMusicScoreFile(loader_.root() + "/" + kScoreFile))
    report_.Add(kScoreFile, p.pointer, p.message);
  RecordingAudio recipes;
  LoadClipRecipes(recipes, recipeFile, nullptr);
  for (size_t i = 0; i < audio->audioTypes.size(); ++i) {
    const AudioType& t = audio->audioTypes[i];
    if (!recipes.FindClip(t.clip))
      report_.Add(kSceneFile, ptr + "/" + std::to_string(i) + "/clip",
                  "the cue '" + t.name + "' plays the clip '" + t.clip + "', which has no recipe in " +
                      kRecipeFile + "; expected a recipe of that name");
  }
}

// Checks the play list and also fills levels_ for the later loop. It must therefore run even when
// nothing is wrong with the list, and before Run reaches the levels.
void Checker::CheckLevelList() {
  MapManager* maps = MapManager::Instance(world_).get();
  if (!maps) return;
  const std::string ptr = SceneComponent(*maps);
  // Signed and 64 bits wide so that a negative noJoinInCirc compares as negative. Against an
  // unsigned size, -1 would turn into a very large number.
  const int64_t count = static_cast<int64_t>(maps->maps.size());
  if (count == 0)
    report_.Add(kSceneFile, ptr + "/maps", "the level list is empty; expected at least one template");
  // An empty list makes every index wrong, so it brings this report as well as the one above. The
  // upper bound in the text is then held at 0 instead of showing -1.
  if (maps->noJoinInCirc < 0 || maps->noJoinInCirc >= count)
    report_.Add(kSceneFile, ptr + "/noJoinInCirc",
                "is " + std::to_string(maps->noJoinInCirc) + " but the list holds " + std::to_string(count) +
                    " templates; expected an index from 0 to " +
                    std::to_string(std::max<int64_t>(0, count - 1)));

  // The file of each template, as the scene names it ("@levels/x.json").
  const json* node = nullptr;
  // The loaded references lead to templates and not to file names, so the names are read from the
  // scene's JSON. The node stays null if the lookup does not set it, and the names then fall back
  // to numbered ones.
  scene_.ObjectAt(Segments(maps->object(), nullptr), &node);
  // Holds one name per element of the JSON list. An element that is not a string adds an empty
  // name instead of being dropped, so files[i] and maps->maps[i] stay the same level.
  std::vector<std::string> files;
  if (node && node->contains("components"))
    for (const json& c : (*node)["components"])
      if (c.is_object() && c.value("type", std::string()) == "MapManager" && c.contains("maps") &&
          c["maps"].is_array())
        for (const json& m : c["maps"]) files.push_back(m.is_string() ? m.get<std::string>() : std::string());
  for (size_t i = 0; i < maps->maps.size(); ++i) {
    std::string file = i < files.size() ? files[i] : std::string();
    if (!file.empty() && file[0] == '@') file.erase(0, 1);
    // "@levels/x.json" is stored as "levels/x.json". If the fourth element has no name, it is
    // stored as "level template 3", so that reports can still point at it.
    levels_.push_back({file.empty() ? "level template " + std::to_string(i) : file, maps->maps[i].get()});
  }
  // The names match only because the leading '@' was removed above. A level file missing from the
  // play list is reported under its own path.
  for (const std::string& f : ListFiles(loader_.root(), "levels"))
    if (std::none_of(levels_.begin(), levels_.end(), [&](const Level& l) { return l.file == f; }))
      report_.Add(f, "/",
                  "this level file is not in MapManager.maps; expected every level file in the play list");
  // A scene without a ChapterBook is accepted: it is not among the managers CheckManagers asks
  // for.
  if (ChapterBook* book = ChapterBook::Instance(world_).get())
    for (const std::string& problem : book->Problems()) report_.Add(kSceneFile, SceneComponent(*book), problem);
}

void Checker::CheckTags() {
  // A null base makes the paths start at the scene. The template calls below pass the template's
  // root, so their paths start inside the file.
  for (Object* root : world_.roots()) CheckTagsIn(*root, scene_, nullptr);
  std::vector<std::string> files = ListFiles(loader_.root(), "prefabs");
  for (const std::string& f : ListFiles(loader_.root(), "levels")) files.push_back(f);
  for (const std::string& f : files) {
    Object* root = loader_.LoadTemplate(f);
    if (!root) continue;  // the loader reported why
    const FileMap file(loader_, f, true);
    CheckTagsIn(*root, file, root);
  }
}

// Tagged "Prop" and carrying a prop go together: the scale and every contact
// handler take the tag for a prop, and the scale accepts only tagged objects.
void Checker::CheckTagsIn(Object& root, const FileMap& file, const Object* base) {
  // An object passes when it has both the tag and the component, or neither. The two mismatches
  // have different remedies, so each gets its own text.
  Walk(root, [&](Object& o) {
    const bool tagged = o.tag == DataManager::tag_Prop;
    const bool prop = o.Get<Prop>() != nullptr;
    if (tagged == prop) return;
    const std::vector<std::string> at = Segments(o, base);
    std::string where = "'" + (base ? Join(at) : o.Path()) + "'";
    // The root of a template has no segments relative to itself, so its joined path is empty and
    // its own name is shown instead.
    if (where == "''") where = "the root '" + o.name + "'";
    if (tagged)
      report_.Add(file.file(), file.ObjectAt(at),
                  where + " is tagged Prop but has no Prop component; expected a Prop (or another tag)");
    else
      report_.Add(
          file.file(), file.ObjectAt(at),
          where + " carries a Prop but is not tagged Prop; expected the tag, or the scale will not weigh it");
  });
}

// The root is either a live copy or, when the game could not start, the template. Returns true
// only when the recorded solution gave no problem; faults found by the other rules do not count. A
// root without a Map gives false with nothing checked.
bool Checker::CheckLevel(const Level& level, Object& root) {
  const FileMap file(loader_, level.file, true);
  Map* map = root.Get<Map>();
  if (!map) return false;
  const std::vector<Object*> props = PropObjects(root);
  // Layout and slot rules look only at the pickable props, while the weight rule takes all of
  // them.
  CheckLayout(file, *map, root, Pickable(props));
  CheckWeights(file, root, props);
  // The count is taken right around CheckSolution. A check moved between these two reads would
  // change what the caller is told about the solution.
  const size_t before = report_.count();
  CheckSolution(file, *map, root);
  const bool named = report_.count() == before;
  CheckRest(file, root);
  CheckSlots(file, *map, root, Pickable(props));
  CheckBadgeTexts(file, root);
  return named;
}

// A weight badge shows the prop's weight from its first frame: a text written
// for its label in the level is never seen, and goes stale with any change of
// the weight in the file.
void Checker::CheckBadgeTexts(const FileMap& file, Object& root) {
  Walk(root, [&](Object& o) {
    const CanvasWeight* badge = o.Get<CanvasWeight>();
    const Text* label = badge ? badge->text_Weight.get() : nullptr;
    if (!label) return;
    const std::string at = file.FieldAt(Segments(label->object(), &root), "Text", "text");
    // Only a text that the level file writes itself is reported.
    if (!file.Writes(at)) return;
    report_.Add(file.file(), at,
                "the weight badge's label text is set by the game from the prop's weight at its first "
                "frame; expected no text for it in the level (remove this override)");
  });
}

// The two lists must be equally long whatever the number of props. The ids are looked at only when
// there are at least two props, since a single one does not use the slots.
void Checker::CheckLayout(const FileMap& file, Map& map, Object& root, const std::vector<Object*>& props) {
  const std::vector<std::string> rootAt = Segments(root, &root);
  if (map.propsPos.size() != map.propsRotate.size())
    report_.Add(file.file(), file.FieldAt(rootAt, "Map", "propsRotate"),
                "propsRotate has " + std::to_string(map.propsRotate.size()) + " entries and propsPos " +
                    std::to_string(map.propsPos.size()) + "; expected one rotation per position slot");
  if (props.size() < 2) return;  // one prop stands at the fixed point
  // An id indexes both lists, so only the shorter length is usable. With 4 positions and 3
  // rotations there are 3 slots, and id 3 is reported.
  const size_t slots = std::min(map.propsPos.size(), map.propsRotate.size());
  for (Object* o : props) {
    const Prop& p = *o->Get<Prop>();
    // The sign is tested before the cast, since a negative id would otherwise become a huge index.
    // The message below guards slots - 1 in the same way, because 0 - 1 would wrap around.
    if (p.id >= 0 && static_cast<size_t>(p.id) < slots) continue;
    report_.Add(file.file(), file.FieldAt(Segments(*o, &root), p.TypeName(), "id"),
                "prop '" + o->name + "' has id " + std::to_string(p.id) + ", outside the level's " +
                    std::to_string(slots) + " layout slots; expected an id from 0 to " +
                    std::to_string(slots == 0 ? 0 : slots - 1) + " (propsPos and propsRotate index it)");
  }
}

void Checker::CheckWeights(const FileMap& file, Object& root, const std::vector<Object*>& props) {
  for (Object* o : props) {
    const Prop& p = *o->Get<Prop>();
    const std::string ptr = file.ComponentAt(Segments(*o, &root), p.TypeName());
    // Reversed bounds are reported alone: no weight can lie between 5 and 2, so a second report
    // about the weight would say nothing new. The bounds themselves are allowed, so weight 3 in
    // [1, 3] passes.
    if (p.minWeight > p.maxWeight)
      report_.Add(file.file(), ptr,
                  "prop '" + o->name + "' has minWeight " + std::to_string(p.minWeight) +
                      " above maxWeight " + std::to_string(p.maxWeight) +
                      "; expected minWeight <= maxWeight");
    else if (p.weight < p.minWeight || p.weight > p.maxWeight)
      report_.Add(file.file(), ptr,
                  "prop '" + o->name + "' weighs " + std::to_string(p.weight) + ", outside its bounds [" +
                      std::to_string(p.minWeight) + ", " + std::to_string(p.maxWeight) +
                      "]; expected minWeight <= weight <= maxWeight");
  }
}

// At rest no prop may touch another prop's trigger or the scale's: a contact
// only begins when two triggers start to overlap, so one there at rest never does.
void Checker::CheckRest(const FileMap& file, Object& root) {
  struct Box {
    Object* object;
    OrientedBox box;
  };
  // Takes only tagged objects whose collider is enabled and which are active within the level, so
  // hidden pieces that lie inside another prop are not reported.
  std::vector<Box> boxes;
  Walk(root, [&](Object& o) {
    if (o.tag != DataManager::tag_Prop) return;
    BoxCollider* c = ColliderOf(o);
    if (c && c->enabled() && ActiveWithin(o, root)) boxes.push_back({&o, WorldBox(*c)});
  });
  // Starting j after i visits each pair once and keeps a box from being compared with itself. The
  // report points at the first of the two.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (Overlaps(boxes[i].box, boxes[j].box))
        report_.Add(file.file(), file.ObjectAt(Segments(*boxes[i].object, &root)),
                    "at rest the trigger of '" + boxes[i].object->name + "' overlaps that of '" +
                        boxes[j].object->name +
                        "'; expected props to stand apart (an overlap at rest never " + "begins a contact)");
  // CheckScale has already reported a scale without a trigger, so this only leaves out the
  // comparison.
  BoxCollider* scale = ScaleTrigger(world_);
  if (!scale) return;
  const OrientedBox scaleBox = WorldBox(*scale);
  for (const Box& b : boxes)
    if (Overlaps(b.box, scaleBox))
      report_.Add(file.file(), file.ObjectAt(Segments(*b.object, &root)),
                  "at rest the trigger of '" + b.object->name +
                      "' overlaps the scale's trigger; expected it to " + "stand clear of the scale");
}

// Several props on the scale stand at their slots: each slot on the plate,
// no two props overlapping there.
void Checker::CheckSlots(const FileMap& file, Map& map, Object& root, const std::vector<Object*>& props) {
  // A lone prop stands at the single-prop point, which CheckScale tests against the trigger.
  if (props.size() < 2) return;
  BoxCollider* scale = ScaleTrigger(world_);
  const std::vector<std::string> rootAt = Segments(root, &root);
  const size_t slots = std::min(map.propsPos.size(), map.propsRotate.size());
  if (scale) {
    const OrientedBox plate = WorldBox(*scale);
    // Each slot that has both a position and a rotation is tested, even one that no prop's id
    // uses.
    for (size_t i = 0; i < slots; ++i)
      if (!OverFootprint(plate, map.propsPos[i]))
        report_.Add(
            file.file(), file.FieldAt(rootAt, "Map", "propsPos") + "/" + std::to_string(i),
            "slot " + VecText(map.propsPos[i]) + " is off the scale's plate; expected it over the plate");
  }
  struct AtSlot {
    Object* object;
    int32_t id;
    OrientedBox box;
  };
  std::vector<AtSlot> placed;
  for (Object* o : props) {
    const Prop& p = *o->Get<Prop>();
    BoxCollider* c = ColliderOf(*o);
    // Ids outside the slots are reported by CheckLayout. Skipping them here also keeps the two
    // indexings below within their lists.
    if (!c || p.id < 0 || static_cast<size_t>(p.id) >= slots) continue;
    // The prop is really moved to its slot, because WorldBox measures the collider where its
    // object stands. The old pose must be put back before the next prop: the badge and framing
    // checks use the same tree afterwards, and without a started game it is the template itself.
    Transform& t = o->transform();
    const Vec3 pos = t.position();
    // Kept as a quaternion and restored as one, so the original rotation does not pass through
    // Euler angles.
    const Quat rot = t.rotation();
    t.SetPosition(map.propsPos[static_cast<size_t>(p.id)]);
    t.SetEulerAngles(map.propsRotate[static_cast<size_t>(p.id)]);
    placed.push_back({o, p.id, WorldBox(*c)});
    t.SetPosition(pos);
    t.SetRotation(rot);
  }
  // Two props with the same id are put at the same point, so a shared id normally shows up here as
  // an overlap. For props in slots 0 and 2 the report points at the position of the one placed
  // later in the list.
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j)
      if (Overlaps(placed[i].box, placed[j].box))
        report_.Add(file.file(), file.FieldAt(rootAt, "Map", "propsPos") + "/" + std::to_string(placed[j].id),
                    "on the scale '" + placed[i].object->name + "' (slot " + std::to_string(placed[i].id) +
                        ") and '" + placed[j].object->name + "' (slot " + std::to_string(placed[j].id) +
                        ") overlap; expected slots that keep props apart");
}

// Checks the form of the moves and the names in them, without replaying anything. A bad move does
// not stop the rest from being checked, and both names of a move can be reported.
void Checker::CheckSolution(const FileMap& file, Map& map, Object& root) {
  const std::string ptr = file.FieldAt(Segments(root, &root), "Map", "solution");
  const json& s = map.solution;
  if (!s.is_array() || s.empty()) {
    report_.Add(file.file(), ptr,
                "the level has no recorded solution; expected moves [FROM, TO] or [FROM, TO, waitSeconds]");
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    const std::string mptr = ptr + "/" + std::to_string(i);
    const json& m = s[i];
    // The order matters: the array and size tests stop the condition before m[0], m[1] or m[2] is
    // read from something too short. ["A", "B"] and ["A", "B", 1.5] pass, while ["A"], ["A", 3]
    // and ["A", "B", -1] are reported.
    if (!m.is_array() || m.size() < 2 || m.size() > 3 || !m[0].is_string() || !m[1].is_string() ||
        (m.size() == 3 && (!m[2].is_number() || m[2].get<double>() < 0))) {
      report_.Add(
          file.file(), mptr,
          "a move is " + m.dump() + "; expected [FROM, TO] or [FROM, TO, waitSeconds] with names as strings");
      continue;
    }
    for (size_t k = 0; k < 2; ++k) {
      const std::string name = m[k].get<std::string>();
      // "scale" is a special word only as the target. As the object to be dragged it is looked up
      // like any other name.
      if (k == 1 && name == "scale") continue;
      const std::vector<Hit> hits = Resolve(name, root);
      std::string problem;
      // A name given in play is let through only if nothing matches it now. If an object does
      // carry it, the rules below apply as usual.
      if (hits.empty() && NamedInPlay(name)) continue;
      // The tests go from no match to many to one, so hits[0] and hits[1] are read only when they
      // exist. Only the dragged object needs a Prop; the target may be any object of the level.
      if (hits.empty())
        problem = "'" + name + "' names no object of the level";
      else if (hits.size() > 1)
        problem = "'" + name + "' names more than one object (" + hits[0].path + ", " + hits[1].path + ")";
      else if (!hits[0].object)
        problem = "'" + name + "' names the scene's '" + hits[0].path + "', not an object of the level";
      else if (k == 0 && !hits[0].object->Get<Prop>())
        problem = "'" + name + "' carries no Prop, so it cannot be dragged";
      if (problem.empty()) continue;
      report_.Add(file.file(), mptr + "/" + std::to_string(k),
                  problem + "; expected a unique name or path suffix of the level's objects" +
                      (k == 1 ? " (or \"scale\")" : ""));
    }
  }
}

// By the naming rule the driver and the solver read names with, among the
// level's objects and the scene's (without level copies: the game's own and
// this one).
std::vector<Checker::Hit> Checker::Resolve(const std::string& name, Object& root) const {
  std::vector<std::string> scene;
  for (Object* r : world_.roots()) {
    // The level under check is searched through its own view below. Listing its paths here too
    // would make its names match twice and look ambiguous, and so would the game's own copy of a
    // level, which is known by its Map.
    if (r == &root || r->Get<Map>()) continue;
    Walk(*r, [&](Object& o) { scene.push_back(o.Path()); });
  }
  std::vector<Hit> hits;
  // The scene paths are passed along with the level, so that a name matching objects in both is
  // found to be ambiguous.
  for (solver::LevelView::NameHit& h : solver::LevelView(root).Hits(name, scene))
    hits.push_back({std::move(h.path), h.object});
  return hits;
}

}  // namespace

// Problems are written to the caller's list. The checker lives only for this call, so nothing it
// refers to has to last longer.
void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems,
                      const CheckOptions& options) {
  Checker(world, loader, problems, options).Run();
}

void CheckGameContent(World& world, ContentLoader& loader, std::vector<std::string>& problems) {
  // The temporary options last until this call returns, which is as long as the checker holds its
  // reference to them.
  CheckGameContent(world, loader, problems, CheckOptions{});
}

}  // namespace tare
