/*
 * Plays the game from text: each non-blank line of standard input becomes a DriverCommand, runs
 * against the app's world and gets one line of JSON back on standard output. Game frames run only
 * inside step, wait, drag and tap, at a fixed kStep each; press, move, release, cancel and key
 * just queue input for a later frame. Commands that take an object name resolve aliases first, and
 * those that point at an object turn it into a screen point before queuing anything. The inspect
 * and state commands read the world without stepping it. The loop ends at quit or at the end of
 * input.
 */
#include <algorithm>
#include <cmath>
#include <iostream>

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

// Answers carry only valid UTF-8 (lines are checked first); anything that
// slipped through is replaced rather than thrown.
std::string Dump(const json& j) {
  // The indent of -1 keeps the JSON free of line breaks, which the one-line-per-answer protocol
  // rests on; the false leaves non-ASCII text as UTF-8 instead of escaping it.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The nearest canvas wins, starting with the object itself and climbing through its parents; null
// when there is none.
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

// An element under a screen-space canvas answers with the centre of its rectangle and needs no
// camera. Everything else, elements of a world-space canvas included, is projected through the
// main camera.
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
  // A collider's centre can lie away from the object's origin, and it is the box that a pick ray
  // tests, so aim there.
  if (auto* box = o.Get<BoxCollider>()) p = box->worldCenter();
  const Vec3 s = cam->WorldToScreenPoint(p);
  *out = Vec2(s.x, s.y);
  // Only depth is tested: a point past the edge of the screen still counts. The output has been
  // written even when this is false, so callers must go by the result.
  return s.z > 0.f;
}

// Run indexes the command's words without checking their number, so only a command that
// ParseDriverLine accepted may reach it.
std::string Driver::Handle(const std::string& line) {
  DriverCommand command;
  std::string error;
  if (!ParseDriverLine(line, &command, &error)) return Dump(Error(error));
  return Dump(Run(command));
}

void Driver::StepFrames(int n) {
  for (int i = 0; i < n; ++i) app_.Frame(kStep);
}

// One pass, first match wins: an alias that leads to another alias is not followed further, and a
// name without an alias comes back unchanged.
std::string Driver::Resolve(const std::string& name) const {
  for (const auto& [alias, target] : app_.hooks().aliases)
    if (alias == name) return target;
  return name;
}

// Errors quote the name as the caller typed it, not the alias target that was looked up.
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

json Driver::Run(const DriverCommand& c) {
  World& w = app_.world();
  const std::string& cmd = c.name;
  if (cmd == "step") {
    StepFrames(c.frames);
    return json{{"ok", true}, {"frame", w.frameCount()}, {"time", w.clock().time}};
  }
  if (cmd == "wait") return Wait(c.seconds);
  if (cmd == "press" || cmd == "move") {
    w.input().Queue(
        Pointer(cmd == "press" ? InputEvent::Type::PointerDown : InputEvent::Type::PointerMove, c.point));
    return Ok();
  }
  if (cmd == "release" || cmd == "cancel") {
    const auto type = cmd == "release" ? InputEvent::Type::PointerUp : InputEvent::Type::PointerCancel;
    // These commands carry no coordinates, so the event takes the position the input currently
    // reports for the pointer.
    w.input().Queue(Pointer(type, w.input().pointerPosition()));
    return Ok();
  }
  if (cmd == "drag") return Drag(c);
  if (cmd == "tap") return Tap(c.words[0]);
  if (cmd == "key") {
    InputEvent e;
    e.type = c.keyDown ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = c.words[0];
    w.input().Queue(e);
    return Ok();
  }
  if (cmd == "inspect") {
    const std::string& name = c.words[0];
    bool ambiguous = false;
    Object* o = w.Find(Resolve(name), &ambiguous);
    if (!o)
      return Error(ambiguous ? "'" + name + "' names more than one object"
                             : "no object named '" + name + "'");
    return Inspect(*o);
  }
  if (cmd == "state") return State();
  if (cmd == "access") {
    json j = Ok();
    if (app_.hooks().fillAccess) app_.hooks().fillAccess(w, j);
    return j;
  }
  if (cmd == "screenshot") return Screenshot(c.words[0]);
  // Quit is the one command left here; a command added to the parser but not to this chain stops
  // at the assertion instead of quitting silently.
  TARE_ASSERT(cmd == "quit", "ParseDriverLine passed an unknown command: " + cmd);
  // The flag is read before the next line is, so this answer still goes out.
  quit_ = true;
  return Ok();
}

// Steps until the time has passed. Time that stops (or all but stops)
// during the wait, as while a developer key holds it, ends the wait with an
// error answer instead of stepping for ever.
json Driver::Wait(double seconds) {
  World& w = app_.world();
  // The small slack keeps a sum of steps that lands a hair short of the goal from costing one more
  // frame. It also makes a wait of 0 end without stepping.
  const double end = w.clock().time + seconds - 1e-9;
  const double start = w.clock().time;
  // A hundred times the frames needed at normal speed, plus one: a wait worth 90 frames gives up
  // after 9001.
  const auto atMost = static_cast<uint64_t>(std::ceil(seconds / kStep)) * 100 + 1;
  for (uint64_t frames = 0; w.clock().time < end; ++frames) {
    std::string why;
    // Checked before each step, so a frame that stops time is noticed right after it. The negated
    // comparison also catches a NaN scale.
    if (!(w.clock().timeScale > 0.f))
      why = "game time is stopped (time scale 0)";
    else if (frames >= atMost)
      why = "game time runs at a time scale of " + std::to_string(w.clock().timeScale);
    if (!why.empty()) {
      json j = Error(why + " after " + std::to_string(frames) + " frames of the wait, " +
                     std::to_string(w.clock().time - start) + " s of " + std::to_string(seconds) + " s");
      // The failed answer still reports frame and time, because the frames already stepped are not
      // undone.
      j["frame"] = w.frameCount();
      j["time"] = w.clock().time;
      return j;
    }
    StepFrames(1);
  }
  return json{{"ok", true}, {"frame", w.frameCount()}, {"time", w.clock().time}};
}

json Driver::Screenshot(const std::string& file) {
  World& w = app_.world();
  std::string err;
  if (!w.renderer()) return Error("no renderer in this run (headless without a GL context)");
  if (!w.renderer()->Capture(file, &err)) return Error(err);
  return json{{"ok", true}, {"file", file}};
}

json Driver::Drag(const DriverCommand& c) {
  const double seconds = c.seconds;
  Vec2 from, to;
  std::string err;
  // Both ends are found before the pointer goes down, so an unknown name leaves no press behind.
  // The target point is fixed here and does not follow an object that moves during the drag.
  if (!ScreenPointOf(c.words[0], &from, &err) || !ScreenPointOf(c.words[1], &to, &err)) return Error(err);
  World& w = app_.world();
  w.input().Queue(Pointer(InputEvent::Type::PointerDown, from));
  StepFrames(1);
  // At least one move, so a drag of 0 seconds still travels to its target. With the press and the
  // release in frames of their own, 18 moves take 20 frames.
  const int moves = std::max(1, static_cast<int>(std::lround(seconds / kStep)));
  for (int i = 1; i <= moves; ++i) {
    // Counting from 1 makes the last move land on the target: 4 moves give 0.25, 0.5, 0.75 and 1.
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
  // Press and release are queued together and share a single frame, unlike in Drag.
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
  // Null when the object has no screen point, for want of a camera or because it is behind it.
  j["screen"] = ObjectScreenPoint(w, o, &screen) ? Vec(screen) : json(nullptr);
  json comps = json::array(), fields = json::object();
  for (auto& c : o.components()) {
    // Drawn only, added where the picture needs it: no answer shows it.
    if (dynamic_cast<const Presentation*>(c.get())) continue;
    comps.push_back(c->TypeName());
    json f = DumpFields(*c);
    // A component without fields is still listed by name under "components".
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
  // Only the recording back ends keep a history. With another one the lists stay empty and the
  // pulse count 0, but the keys remain, so the answer keeps its shape.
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
  json events = json::array();
  for (const LoggedEvent& e : w.services().log().events()) events.push_back({{"event", e.event}, {"params", e.params}});
  j["events"] = events;
  j["prefs"] = w.settings().All();
  j["progress"] = w.progress().All();
  if (Camera* cam = MainCamera(w))
    j["camera"] = {{"fov", cam->fieldOfView},
                   {"position", Vec(cam->object().transform().position())},
                   {"rotation", Vec(cam->object().transform().eulerAngles())}};
  else
    j["camera"] = nullptr;
  // The game's hook runs last and is handed the answer with the engine's entries already in place.
  if (app_.hooks().fillState) app_.hooks().fillState(w, j);
  return j;
}

namespace {

// One line of standard input without its newline; a line longer than
// Driver::kMaxLine is read to its end but not kept (*tooLong). False at the
// end of input with nothing read.
bool ReadLine(std::istream& in, std::string* line, bool* tooLong) {
  line->clear();
  *tooLong = false;
  // Tells an empty line from the end of input, and lets a last line without a newline still be
  // returned.
  bool any = false;
  // The character stays an int until it is stored, so that a 0xFF byte is not mistaken for the end
  // of input.
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') return true;
    // A line of exactly kMaxLine bytes is kept whole. Reading on past the limit keeps the tail
    // from being taken for the next command.
    if (line->size() < Driver::kMaxLine)
      line->push_back(static_cast<char>(c));
    else
      *tooLong = true;
  }
  return any;
}

}  // namespace

int RunDriver(App& app) {
  Driver driver(app);
  std::string line;
  bool tooLong = false;
  // Answers are flushed as they are written, so a program at the other end of a pipe can wait for
  // one before sending its next command.
  std::cout.setf(std::ios::unitbuf);
  while (!driver.quitRequested() && ReadLine(std::cin, &line, &tooLong)) {
    if (tooLong) {
      std::cout << Dump(Error("the line is longer than " + std::to_string(Driver::kMaxLine) + " bytes"))
                << "\n"
                << std::flush;
      continue;
    }
    // Blank lines get no answer, so a caller that counts answers must not count them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << driver.Handle(line) << "\n" << std::flush;
  }
  return 0;
}

}  // namespace tare
