#include <cmath>
#include <iostream>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace tare {

using nlohmann::json;

namespace {

json Error(const std::string& message) { return json{{"ok", false}, {"error", message}}; }
json Ok() { return json{{"ok", true}}; }
json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(Vec2 v) { return json::array({v.x, v.y}); }
json Col(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool ToDouble(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(*out);
}

Canvas* CanvasOf(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (Canvas* c = p->Get<Canvas>()) return c;
  return nullptr;
}

InputEvent Pointer(InputEvent::Type type, Vec2 p) {
  InputEvent e;
  e.type = type;
  e.position = p;
  return e;
}

}  // namespace

bool ObjectScreenPoint(World& world, Object& o, Vec2* out) {
  if (auto* rt = o.Get<RectTransform>()) {
    Canvas* canvas = CanvasOf(o);
    if (canvas && !canvas->worldSpace) {
      *out = rt->screenRect().center();
      return true;
    }
  }
  Camera* cam = MainCamera(world);
  if (!cam) return false;
  Vec3 p = o.transform().position();
  if (auto* box = o.Get<BoxCollider>()) p = box->worldCenter();
  const Vec3 s = cam->WorldToScreenPoint(p);
  *out = Vec2(s.x, s.y);
  return s.z > 0.f;
}

std::string Driver::Handle(const std::string& line) {
  const std::vector<std::string> args = Split(line);
  if (args.empty()) return Error("empty command").dump();
  return Run(args).dump();
}

void Driver::StepFrames(int n) {
  for (int i = 0; i < n; ++i) app_.Frame(kStep);
}

std::string Driver::Resolve(const std::string& name) const {
  for (const auto& [alias, target] : app_.hooks().aliases)
    if (alias == name) return target;
  return name;
}

bool Driver::ScreenPointOf(const std::string& rawName, Vec2* out, std::string* error) {
  const std::string name = Resolve(rawName);
  bool ambiguous = false;
  Object* o = app_.world().Find(name, &ambiguous);
  if (!o) {
    *error = ambiguous ? "'" + rawName + "' names more than one object; give a longer path"
                       : "no object named '" + rawName + "'";
    return false;
  }
  if (!ObjectScreenPoint(app_.world(), *o, out)) {
    *error = "'" + rawName + "' is not on screen (no camera, or behind it)";
    return false;
  }
  return true;
}

json Driver::Run(const std::vector<std::string>& a) {
  World& w = app_.world();
  const std::string& cmd = a[0];
  double x = 0, y = 0;
  if (cmd == "step") {
    double n = 1;
    if (a.size() > 1 && (!ToDouble(a[1], &n) || n < 0 || n != std::floor(n) || n > 1e7))
      return Error("step wants a whole number of frames");
    StepFrames(static_cast<int>(n));
    return json{{"ok", true}, {"frame", w.frameCount()}, {"time", w.clock().time}};
  }
  if (cmd == "wait") {
    double s = 0;
    if (a.size() < 2 || !ToDouble(a[1], &s) || s < 0 || s > 1e5) return Error("wait wants seconds, like wait 1.5");
    if (w.clock().timeScale <= 0.f) return Error("game time is stopped (time scale 0)");
    const double end = w.clock().time + s - 1e-9;
    while (w.clock().time < end) StepFrames(1);
    return json{{"ok", true}, {"frame", w.frameCount()}, {"time", w.clock().time}};
  }
  if (cmd == "press" || cmd == "move") {
    if (a.size() < 3 || !ToDouble(a[1], &x) || !ToDouble(a[2], &y)) return Error(cmd + " wants X Y in pixels");
    w.input().Queue(Pointer(cmd == "press" ? InputEvent::Type::PointerDown : InputEvent::Type::PointerMove,
                            Vec2(float(x), float(y))));
    return Ok();
  }
  if (cmd == "release") {
    w.input().Queue(Pointer(InputEvent::Type::PointerUp, w.input().pointerPosition()));
    return Ok();
  }
  if (cmd == "drag") return Drag(a);
  if (cmd == "tap") {
    if (a.size() < 2) return Error("tap wants a NAME");
    return Tap(a[1]);
  }
  if (cmd == "key") {
    if (a.size() < 3 || (a[2] != "down" && a[2] != "up")) return Error("key wants K down|up");
    InputEvent e;
    e.type = a[2] == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = a[1];
    w.input().Queue(e);
    return Ok();
  }
  if (cmd == "inspect") {
    if (a.size() < 2) return Error("inspect wants a NAME");
    bool ambiguous = false;
    Object* o = w.Find(Resolve(a[1]), &ambiguous);
    if (!o) return Error(ambiguous ? "'" + a[1] + "' names more than one object" : "no object named '" + a[1] + "'");
    return Inspect(*o);
  }
  if (cmd == "state") return State();
  if (cmd == "screenshot") {
    if (a.size() < 2) return Error("screenshot wants a FILE");
    std::string err;
    if (!w.renderer()) return Error("no renderer in this run (headless without a GL context)");
    if (!w.renderer()->Capture(a[1], &err)) return Error(err);
    return json{{"ok", true}, {"file", a[1]}};
  }
  if (cmd == "quit") {
    quit_ = true;
    return Ok();
  }
  return Error("unknown command '" + cmd + "' (step, wait, press, move, release, drag, tap, inspect, key, state, "
               "screenshot, quit)");
}

json Driver::Drag(const std::vector<std::string>& a) {
  if (a.size() < 3) return Error("drag wants FROM TO [SECONDS]");
  double seconds = 0.3;
  if (a.size() > 3 && (!ToDouble(a[3], &seconds) || seconds < 0 || seconds > 60))
    return Error("drag wants SECONDS between 0 and 60");
  Vec2 from, to;
  std::string err;
  if (!ScreenPointOf(a[1], &from, &err) || !ScreenPointOf(a[2], &to, &err)) return Error(err);
  World& w = app_.world();
  w.input().Queue(Pointer(InputEvent::Type::PointerDown, from));
  StepFrames(1);
  const int moves = std::max(1, static_cast<int>(std::lround(seconds / kStep)));
  for (int i = 1; i <= moves; ++i) {
    const float t = float(i) / float(moves);
    w.input().Queue(Pointer(InputEvent::Type::PointerMove, from + (to - from) * t));
    StepFrames(1);
  }
  w.input().Queue(Pointer(InputEvent::Type::PointerUp, to));
  StepFrames(1);
  return json{{"ok", true}, {"from", Vec(from)}, {"to", Vec(to)}, {"frame", w.frameCount()}};
}

json Driver::Tap(const std::string& name) {
  Vec2 p;
  std::string err;
  if (!ScreenPointOf(name, &p, &err)) return Error(err);
  World& w = app_.world();
  w.input().Queue(Pointer(InputEvent::Type::PointerDown, p));
  w.input().Queue(Pointer(InputEvent::Type::PointerUp, p));
  StepFrames(1);
  return json{{"ok", true}, {"at", Vec(p)}, {"frame", w.frameCount()}};
}

json Driver::Inspect(Object& o) {
  World& w = app_.world();
  json j = Ok();
  j["path"] = o.Path();
  j["name"] = o.name;
  j["parent"] = o.parent() ? json(o.parent()->Path()) : json(nullptr);
  j["active"] = o.activeInHierarchy();
  j["activeSelf"] = o.activeSelf();
  j["tag"] = o.tag;
  j["layer"] = o.layer;
  j["position"] = Vec(o.transform().position());
  j["rotation"] = Vec(o.transform().eulerAngles());
  Vec2 screen;
  j["screen"] = ObjectScreenPoint(w, o, &screen) ? Vec(screen) : json(nullptr);
  json comps = json::array(), fields = json::object();
  for (auto& c : o.components()) {
    comps.push_back(c->TypeName());
    json f = DumpFields(*c);
    if (!f.empty()) fields[c->TypeName()] = f;
  }
  j["components"] = comps;
  j["fields"] = fields;
  if (auto* t = o.Get<Text>()) {
    j["text"] = t->text;
    j["color"] = Col(t->color);
  }
  if (auto* img = o.Get<Image>()) {
    j["color"] = Col(img->color);
    j["sprite"] = img->sprite;
  }
  if (auto* rt = o.Get<RectTransform>()) {
    j["anchoredPosition"] = Vec(rt->anchoredPosition);
    j["scale"] = Vec(o.transform().localScale());
    const Rect r = rt->screenRect();
    j["rect"] = json::array({r.x, r.y, r.w, r.h});
  }
  return j;
}

json Driver::State() {
  World& w = app_.world();
  json j = Ok();
  j["frame"] = w.frameCount();
  j["time"] = w.clock().time;
  json audio{{"playing", json::array()}, {"played", json::array()}};
  if (auto* rec = dynamic_cast<RecordingAudio*>(&w.audio())) {
    audio["playing"] = rec->Playing();
    audio["played"] = rec->Played();
  }
  j["audio"] = audio;
  j["music"] = {{"playing", w.audio().MusicPlaying()}, {"volume", w.audio().musicGain()}};
  int pulses = 0;
  if (auto* vib = dynamic_cast<RecordingVibrator*>(&w.services().vibrator())) pulses = vib->pulses(50);
  j["vibrations"] = pulses;
  json analytics = json::array();
  if (auto* sdk = dynamic_cast<RecordingSdk*>(&w.services().sdk()))
    for (const AnalyticsEvent& e : sdk->events) {
      json ev{{"event", e.event}, {"params", e.params}};
      if (e.event == "mission started") ev["mission"] = e.mission;
      analytics.push_back(ev);
    }
  j["analytics"] = analytics;
  j["prefs"] = w.settings().All();
  if (Camera* cam = MainCamera(w))
    j["camera"] = {{"fov", cam->fieldOfView},
                   {"position", Vec(cam->object().transform().position())},
                   {"rotation", Vec(cam->object().transform().eulerAngles())}};
  else
    j["camera"] = nullptr;
  if (app_.hooks().fillState) app_.hooks().fillState(w, j);
  return j;
}

int RunDriver(App& app) {
  Driver driver(app);
  std::string line;
  std::cout.setf(std::ios::unitbuf);
  while (!driver.quitRequested() && std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << driver.Handle(line) << "\n" << std::flush;
  }
  return 0;
}

}  // namespace tare
