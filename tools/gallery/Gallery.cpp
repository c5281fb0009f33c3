#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/content/Content.h"
#include "engine/render/Render.h"
#include "tools/gallery/Languages.h"
#include "tools/gallery/Rooms.h"
#include "tools/gallery/Sheet.h"
#include "tools/gallery/Views.h"

namespace tare::gallery {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr uint32_t kPaper = 0xF4EFE6, kInk = 0x2A2A33, kFaint = 0x8A8478;

// A 360-px-wide portrait phone shows the play view at about 90 CSS pixels
// per world unit (the table's width over the screen's, at every aspect
// class). Props are drawn at that size, from pictures twice as fine, boxed
// down, as a phone of pixel ratio 2 shows them.
constexpr float kCssPixelsPerUnit = 90.f;
constexpr int kSuper = 2;
constexpr float kStageUnits = 4.5f;      // the square each view is drawn in, before cropping
constexpr float kCameraDistance = 18.f;  // as far as the play camera is from the table

const json* FindObject(const json& objects, const std::string& name) {
  if (!objects.is_array()) return nullptr;
  for (const json& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (const auto it = o.find("children"); it != o.end())
      if (const json* c = FindObject(*it, name)) return c;
  }
  return nullptr;
}

const json* FindComponent(const json* object, const std::string& type) {
  if (!object) return nullptr;
  const auto it = object->find("components");
  if (it == object->end() || !it->is_array()) return nullptr;
  for (const json& c : *it)
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

Vec3 VecOr(const json* j, const char* key, Vec3 fallback) {
  if (!j || !j->contains(key) || !(*j)[key].is_array() || (*j)[key].size() != 3) return fallback;
  return {(*j)[key][0].get<float>(), (*j)[key][1].get<float>(), (*j)[key][2].get<float>()};
}

Color ColourOr(const json* j, const char* key, Color fallback) {
  if (!j || !j->contains(key) || !(*j)[key].is_array() || (*j)[key].size() < 3) return fallback;
  const json& c = (*j)[key];
  return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() > 3 ? c[3].get<float>() : 1.f};
}

// The stage: the scene's own light over a stretch of the scene's table top.
struct Stage {
  Object* camera = nullptr;
  Object* ground = nullptr;
  Object* subject = nullptr;
};

Stage BuildStage(World& world, const json& scene) {
  static const json kNone = json::array();
  const json& objects = scene.contains("objects") ? scene["objects"] : kNone;
  Stage stage;
  stage.camera = &world.CreateObject("Gallery Camera");
  auto& cam = stage.camera->Add<Camera>();
  cam.fieldOfView = 2.f * std::atan(0.5f * kStageUnits / kCameraDistance) / kDegToRad;
  cam.nearClip = 1.f;
  cam.farClip = 100.f;
  const json* lightObject = FindObject(objects, "Directional Light");
  const json* light = FindComponent(lightObject, "Light");
  Object& l = world.CreateObject("Gallery Light");
  l.transform().SetLocalEulerAngles(VecOr(lightObject, "rotation", {50, 330, 0}));
  auto& lc = l.Add<Light>();
  lc.color = ColourOr(light, "color", lc.color);
  if (light) lc.intensity = light->value("intensity", lc.intensity);
  if (light) lc.shadowStrength = light->value("shadowStrength", lc.shadowStrength);
  // The scene's own table top (its mesh and material: the first room's), its
  // top at y 0 and a board's middle under the prop.
  const json* topObject = FindObject(objects, "TableTop");
  const json* table = FindComponent(topObject, "MeshRenderer");
  Object& ground = world.CreateObject("Gallery Ground");
  stage.ground = &ground;
  auto& g = ground.Add<MeshRenderer>();
  g.mesh = json{{"shape", "box"}, {"size", {30, 0.2, 30}}, {"offset", {0, -0.1, 0}}};
  if (table && table->contains("mesh")) {
    g.mesh = (*table)["mesh"];
    g.material.shader = table->value("shader", "lit");
    g.material.color = ColourOr(table, "color", g.material.color);
    const Vec3 at = VecOr(topObject, "position", {0, 0, 0});
    ground.transform().SetLocalPosition({0.75f, -0.2f, at.z - 15.7f});
    ground.transform().SetLocalScale(VecOr(topObject, "scale", {1, 1, 1}));
  }
  // A speck under the ground casts a shadow of its own, so the shadow map is
  // fitted even to a prop that casts none (a glass).
  Object& speck = world.CreateObject("Gallery Speck");
  speck.transform().SetLocalPosition({0, -1, 0});
  speck.Add<MeshRenderer>().mesh = json{{"shape", "box"}, {"size", {0.01, 0.01, 0.01}}};
  stage.subject = &world.CreateObject("Gallery Subject");
  return stage;
}

// A drawing-only copy of a template: the poses and renderers of its active
// objects, without behaviour, weight badge or effects. Liquids show a level
// and puddles their water, as they do in play.
void CopyVisuals(World& world, const Object& from, Object& to) {
  to.transform().SetLocalPosition(from.transform().localPosition());
  to.transform().SetLocalRotation(from.transform().localRotation());
  to.transform().SetLocalScale(from.transform().localScale());
  for (const auto& c : from.components()) {
    Material* material = nullptr;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
      auto& copy = to.Add<MeshRenderer>();
      copy.mesh = r->mesh, copy.material = r->material;
      material = &copy.material;
    } else if (auto* s = dynamic_cast<const SkinnedMesh*>(c.get())) {
      auto& copy = to.Add<SkinnedMesh>();
      copy.mesh = s->mesh, copy.material = s->material, copy.weights = s->weights;
      material = &copy.material;
    }
    if (!material) continue;
    if (material->shader == "liquid" && material->GetFloat("_liquid_high") <= 0.f)
      material->SetFloat("_liquid_high", 0.7f);
    if (material->shader == "puddle" && material->GetFloat("_is_wet") <= 0.f)
      material->SetFloat("_is_wet", 1.f);
  }
  for (Object* child : from.children()) {
    if (!child->activeSelf() || child->name == "CanvasWeight") continue;
    CopyVisuals(world, *child, world.CreateObject(child->name, &to));
  }
}

// Where the camera aims: the middle of the prop's trigger, else a little above its foot.
Vec3 AimPoint(const Object& prop) {
  if (auto* box = prop.Get<BoxCollider>()) return box->center * prop.transform().localScale();
  return {0, 0.3f, 0};
}

bool Shoot(World& world, Renderer& renderer, const std::string& tmp, Picture* out, std::string* error) {
  renderer.Draw(world);
  if (!renderer.Capture(tmp, error)) return false;
  return ReadPicture(tmp, out, error);
}

void Aim(Object& camera, Vec3 target, float pitch, float yaw) {
  camera.transform().SetLocalEulerAngles({pitch, yaw, 0});
  camera.transform().SetLocalPosition(target - camera.transform().forward() * kCameraDistance);
}

struct Shot {
  std::string name;
  Picture front, threeQuarter;
};

// Both views of one prop, cropped to the prop (found on a plain key colour,
// without the table) with room for its shadow, and boxed down to phone size.
bool ShootProp(World& world, Renderer& renderer, Stage& stage, const Object& prop, const std::string& tmp,
               Shot* shot, std::string* error) {
  const Vec3 aim = AimPoint(prop);
  const std::pair<float, float> views[2] = {{44.8f, 0.f}, {30.f, 45.f}};
  Picture* outs[2] = {&shot->front, &shot->threeQuarter};
  Camera* camera = stage.camera->Get<Camera>();
  for (int v = 0; v < 2; ++v) {
    Aim(*stage.camera, aim, views[v].first, views[v].second);
    stage.ground->SetActive(false);
    camera->background = Color(1, 0, 1, 1);
    Picture mask, full;
    if (!Shoot(world, renderer, tmp, &mask, error)) return false;
    stage.ground->SetActive(true);
    if (!Shoot(world, renderer, tmp, &full, error)) return false;
    int x0, y0, x1, y1;
    ContentBounds(mask, Picture(mask.width, mask.height, 0xFF00FF), 10 * kSuper, &x0, &y0, &x1, &y1);
    // Whole blocks, so the boxing lines up.
    x0 -= x0 % kSuper, y0 -= y0 % kSuper, x1 -= x1 % kSuper, y1 -= y1 % kSuper;
    *outs[v] = Downscale(Crop(full, x0, y0, x1, y1), kSuper);
  }
  return true;
}

int WriteProps(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
               const Lettering& font) {
  std::string error;
  auto context = HeadlessGLContext::Create(&error);
  if (!context) {
    std::fprintf(stderr, "gallery: no headless GL context (%s)\n", error.c_str());
    return 1;
  }
  World world;
  const int side = int(kStageUnits * kCssPixelsPerUnit * options.zoom) * kSuper;
  world.screen() = Screen{side, side};
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  if (hooks.registerComponents) hooks.registerComponents(registry);
  ContentLoader loader(world, registry, content);
  json scene;
  loader.ReadJson(hooks.sceneFile, &scene);
  Stage stage = BuildStage(world, scene);
  GLRendererOptions gl;
  gl.shadowMapSize = 1024;
  auto renderer = CreateGLRenderer(gl, &error);
  if (!renderer) {
    std::fprintf(stderr, "gallery: %s\n", error.c_str());
    return 1;
  }
  if (hooks.addMaterials) hooks.addMaterials(*renderer);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(fs::path(content) / "prefabs"))
    if (e.path().extension() == ".json") files.push_back("prefabs/" + e.path().filename().string());
  std::sort(files.begin(), files.end());
  const std::string tmp =
      (fs::temp_directory_path() / ("tare-gallery-" + std::to_string(::getpid()) + ".png")).string();
  std::vector<Shot> shots;
  int failures = 0;
  for (const std::string& file : files) {
    Object* prop = loader.LoadTemplate(file);
    if (!prop) {
      std::fprintf(stderr, "gallery: %s does not load (run `tare --check`)\n", file.c_str());
      ++failures;
      continue;
    }
    if (prop->name == "Prop") continue;  // a generic block for tests and sketches, not a model
    if (!options.only.empty() &&
        std::find(options.only.begin(), options.only.end(), prop->name) == options.only.end())
      continue;
    Object& copy = world.CreateObject(prop->name, stage.subject);
    CopyVisuals(world, *prop, copy);
    copy.transform().SetLocalPosition(Vec3(0.f));
    Shot shot;
    shot.name = prop->name;
    if (!ShootProp(world, *renderer, stage, *prop, tmp, &shot, &error)) {
      std::fprintf(stderr, "gallery: %s: %s\n", file.c_str(), error.c_str());
      ++failures;
    } else {
      shots.push_back(std::move(shot));
    }
    world.Destroy(copy);
    world.Frame(0.0);  // carries the destroy out
  }
  std::remove(tmp.c_str());
  renderer.reset();
  // Flow the props into rows: both views side by side, the name under them.
  // A sheet of a few props is narrower, to be seen whole at its own size.
  const int width = options.only.empty() ? 1800 : 1150, gap = 14, label = 22, pad = 18;
  struct Placed {
    const Shot* shot;
    int x, y, w, h;
  };
  std::vector<Placed> placed;
  int x = pad, y = pad + 44, rowHeight = 0;
  for (const Shot& s : shots) {
    const int w = std::max(s.front.width + gap / 2 + s.threeQuarter.width, font.Width(s.name, 17.f));
    const int h = std::max(s.front.height, s.threeQuarter.height) + label;
    if (x + w > width - pad && x > pad) x = pad, y += rowHeight + gap, rowHeight = 0;
    placed.push_back({&s, x, y, w, h});
    x += w + gap * 2;
    rowHeight = std::max(rowHeight, h);
  }
  Picture sheet(width, y + rowHeight + pad, kPaper);
  const std::string title = options.zoom == 1.f
                                ? "Props at phone size (360 px wide): the play view, and three-quarters"
                                : "Props at " + std::to_string(options.zoom).substr(0, 4) +
                                      " times phone size: the play view, and three-quarters";
  font.Draw(sheet, title, pad, pad, 22.f, kInk);
  for (const Placed& p : placed) {
    const int bottom = p.y + p.h - label;  // both views stand on one line
    Paste(sheet, p.shot->front, p.x, bottom - p.shot->front.height);
    Paste(sheet, p.shot->threeQuarter, p.x + p.shot->front.width + gap / 2,
          bottom - p.shot->threeQuarter.height);
    font.Draw(sheet, p.shot->name, p.x, bottom + 3, 17.f, kInk);
  }
  return WriteSheet(options.outDir + "/props.png", sheet, shots.size(), "props", failures);
}

int WriteLevels(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
                const Lettering& font) {
  const std::vector<std::string> names = PlayListNames(content);
  const fs::path data = fs::temp_directory_path() / ("tare-gallery-" + std::to_string(::getpid()));
  const std::string tmp = (data / "view.png").string();
  fs::create_directories(data);
  const int columns = 7, cellW = 270, cellH = 480, label = 26, gap = 12, pad = 18, top = 56;
  const int rows = (int(names.size()) + columns - 1) / columns;
  Picture sheet(pad * 2 + columns * cellW + (columns - 1) * gap, top + rows * (cellH + label + gap) + pad,
                kPaper);
  font.Draw(sheet, "Every level's first play view (9:16)", pad, pad, 24.f, kInk);
  int failures = 0;
  for (int map = 0; map < int(names.size()); ++map) {
    Picture view;
    std::string error;
    const int x = pad + (map % columns) * (cellW + gap), y = top + (map / columns) * (cellH + label + gap);
    ViewShot shot;
    shot.map = map;
    if (!ShootView(hooks, content, shot, (data / std::to_string(map)).string(), tmp, &view, &error)) {
      std::fprintf(stderr, "gallery: level %d (%s): %s\n", map, names[size_t(map)].c_str(), error.c_str());
      FillRect(sheet, x, y, cellW, cellH, kFaint);
      ++failures;
    } else {
      Paste(sheet, Downscale(view, view.width / cellW), x, y);
    }
    font.Draw(sheet, std::to_string(map) + "  " + names[size_t(map)], x, y + cellH + 4, 17.f, kInk);
  }
  fs::remove_all(data);
  return WriteSheet(options.outDir + "/levels.png", sheet, names.size(), "levels", failures);
}

}  // namespace

int WriteGallery(const GalleryOptions& options, const GameHooks& hooks) {
  const std::string content = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  Lettering font;
  std::string error;
  if (!font.Load(kFont, &error)) {
    std::fprintf(stderr, "gallery: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(options.outDir, ec);
  int code = 0;
  if (options.levels) code |= WriteLevels(options, hooks, content, font);
  if (options.rooms) code |= WriteRooms(options, hooks, content, font);
  if (options.props) code |= WriteProps(options, hooks, content, font);
  if (options.languages) code |= WriteLanguages(options, hooks, content, font);
  return code;
}

}  // namespace tare::gallery
