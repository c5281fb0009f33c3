// The string tables' rules (tools/checker/Strings.h).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/play/CanvasWeight.h"
#include "game/ui/Language.h"
#include "game/ui/LanguageSwitch.h"
#include "tools/checker/Strings.h"
#include "tools/checker/ViewGeometry.h"

namespace tare::checker {

namespace {

// The widest numbers a placeholder shows in play: level counters and
// weights of four digits, move counts of two.
const std::map<std::string, std::string>& StringSamples() {
  // Built once, on the first call. The values must not contain a placeholder themselves, since
  // Sampled searches the text again from its start after each replacement and would never finish.
  static const std::map<std::string, std::string> samples{
      {"n", "8888"}, {"fewest", "88"}, {"total", "8888"}, {"target", "8888"}, {"over", "8888"}};
  return samples;
}

// Replaces every occurrence of each known placeholder: "{n} of {total}" becomes "8888 of 8888".
// Under the key "moves", {n} becomes "88" instead. A name absent from the samples keeps its braces
// and is measured as written.
std::string Sampled(std::string text, const std::string& key) {
  for (const auto& [name, value] : StringSamples()) {
    const std::string mark = "{" + name + "}";
    const std::string v = key == "moves" && name == "n" ? "88" : value;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.replace(at, mark.size(), v);
  }
  return text;
}

// "file:/path: message" as the report takes it.
void AddLine(Report& report, const std::string& line) {
  // The first ":/" ends the file name, and the next ": " ends the pointer: "fr.json:/strings/a:
  // empty" gives "fr.json", "/strings/a" and "empty".
  const size_t colon = line.find(":/");
  if (colon == std::string::npos)
    report.Add(line, "", "unreadable");
  else
    report.Add(line.substr(0, colon), line.substr(colon + 1, line.find(": ", colon) - colon - 1),
               line.substr(line.find(": ", colon) + 2));
}

// Pads to at least four digits and lets longer codes grow: 0x41 gives U+0041, 0x1F600 gives
// U+1F600. Eight hex digits, the most a uint32_t needs, fit the buffer.
std::string Hex(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  return buf;
}

// A label's box in its canvas's units: its size, or its share of its
// parent's for stretched anchors, up to the canvas.
Vec2 BoxSize(const Object& o, Vec2 screenCanvas) {
  const RectTransform* rt = o.Get<RectTransform>();
  if (!rt) return screenCanvas;
  // A screen canvas ends the climb through the parents, whatever its own RectTransform says,
  // because its size follows from the aspect being tested.
  if (const Canvas* canvas = o.Get<Canvas>(); canvas && !canvas->worldSpace) return screenCanvas;
  const Vec2 parent = o.parent() ? BoxSize(*o.parent(), screenCanvas) : screenCanvas;
  // A world-space canvas has its own fixed size, so its labels get the same box at every aspect.
  if (o.Get<Canvas>()) return rt->sizeDelta;
  // With a parent 1080 wide, anchors 0 to 1 and a sizeDelta of -80 give 1000. Where both anchors
  // are equal the parent's share is 0 and sizeDelta alone is the width.
  return {parent.x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
          parent.y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
}

struct Box {
  Text* text;
  std::string name;  // the label's path
};

// Made for a single Run: the loaded tables, the folder and the font are set there and read by the
// checks, while misses_ gathers what Fit finds until Flush reports it.
class StringRules {
 public:
  StringRules(World& world, ContentLoader& loader, Report& report)
      : world_(world), loader_(loader), report_(report) {}

  // The order matters. The tables come first, with English at the front, because the key checks
  // compare against it; the font must load before glyphs or widths are asked for; Flush comes
  // last, or overflows found after it would go unreported.
  void Run() {
    Language* language = nullptr;
    // Keeps the first Language found and passes over the others.
    for (Language* l : world_.FindAll<Language>()) language = language ? language : l;
    if (!language) return;  // a content without languages: the game speaks the English it falls back to
    std::vector<std::string> errors;
    tables_ = LoadStringTables(loader_.root(), language->folder, &errors);
    for (const std::string& e : errors) AddLine(report_, e);
    folder_ = language->folder;
    // Stopping here is what lets the later checks use tables_.front() as the English table without
    // testing for it.
    if (tables_.empty() || tables_.front().code != "en") {
      report_.Add(folder_ + "/en.json", "", "missing; expected the English table, the source of every other");
      return;
    }
    // Starts at 1 because the table at 0 is the English one the others are compared with.
    for (size_t i = 1; i < tables_.size(); ++i) CheckKeys(tables_[i]);
    std::string fontError;
    // The path is the renderer options' default, so the measuring follows that font if the default
    // changes. Without a font the key findings already made still stand, but nothing is measured.
    if (!font_.Load(GLRendererOptions{}.fontPath, &fontError)) {
      report_.Add(folder_ + "/en.json", "", "cannot measure the texts: " + fontError);
      return;
    }
    for (const StringTable& t : tables_) CheckGlyphs(t);
    CheckBoundLabels(*language);
    // This label is tried with each table's own name, so the finding points at "/language" and not
    // at a string key.
    for (LanguageSwitch* s : world_.FindAll<LanguageSwitch>())
      if (Text* t = s->text_Language.get())
        for (const StringTable& table : tables_) Fit(table, "/language", table.name, *t);
    std::set<std::pair<float, std::string>> badges;  // one badge of each size
    for (CanvasWeight* badge : world_.FindAll<CanvasWeight>()) {
      Text* t = badge->text_Weight.get();
      if (!t || !badges.insert({t->fontSize, t->object().Path()}).second) continue;
      for (const StringTable& table : tables_)
        for (const std::string& form : table.Forms("grams"))
          Fit(table, "/strings/grams", Sampled(form, "grams"), *t);
      break;
    }
    Flush();
  }

 private:
  std::string File(const StringTable& t) const { return folder_ + "/" + t.code + ".json"; }

  void CheckKeys(const StringTable& t) {
    const StringTable& en = tables_.front();
    for (const auto& [key, v] : en.strings) {
      if (!t.Has(key)) {
        report_.Add(File(t), "/strings/" + Escape(key),
                    "missing; expected the text of en.json's '" + key + "'");
        continue;
      }
      // The first English form stands for all of them, and each form of the translation is
      // compared with it. If English has "{n} left", a form that drops {n} or renames it is
      // reported.
      const std::vector<std::string> want = Placeholders(en.Forms(key).front());
      for (const std::string& form : t.Forms(key))
        if (Placeholders(form) != want)
          report_.Add(File(t), "/strings/" + Escape(key),
                      "'" + form + "' has other placeholders than en.json's '" + en.Forms(key).front() +
                          "'; expected the same {names}");
    }
    for (const auto& [key, v] : t.strings)
      if (!en.Has(key))
        report_.Add(File(t), "/strings/" + Escape(key), "not a key of en.json; expected only en.json's keys");
  }

  void CheckGlyphs(const StringTable& t) {
    // The table's name is included because the language switch shows it in the same font.
    std::vector<std::string> texts{t.name};
    for (const auto& [key, v] : t.strings)
      for (const std::string& form : t.Forms(key)) texts.push_back(form);
    // A set, so a character missing from many texts is named once, and each table gets a single
    // finding with its codes in ascending order.
    std::set<uint32_t> missing;
    for (const std::string& text : texts)
      for (uint32_t cp : font_.Missing(text)) missing.insert(cp);
    std::string list;
    for (uint32_t cp : missing) list += (list.empty() ? "" : ", ") + Hex(cp);
    if (!missing.empty())
      report_.Add(File(t), "",
                  "the UI font has no glyph for " + list + "; expected characters the font draws");
  }

  void CheckBoundLabels(Language& language) {
    const FileMap scene(loader_, "scene.json", false);
    for (size_t i = 0; i < language.labels.size(); ++i) {
      const LocalizedLabel& label = language.labels[i];
      const std::string at = scene.ComponentAt(Segments(language.object(), nullptr), "Language") +
                             "/labels/" + std::to_string(i);
      Text* t = label.text.get();
      // With no label there is no box to measure in, so the entry's keys are skipped along with
      // it.
      if (!t) {
        report_.Add("scene.json", at + "/text", "not a text label; expected the label the keys are shown in");
        continue;
      }
      for (const std::string& key : label.keys()) {
        if (!tables_.front().Has(key)) {
          report_.Add("scene.json", at, "'" + key + "' is not a key of en.json");
          continue;
        }
        // A label must hold the key's text in every language, so each form of each table is
        // measured, with its numbers already at their widest.
        for (const StringTable& table : tables_)
          for (const std::string& form : table.Forms(key))
            Fit(table, "/strings/" + Escape(key), Sampled(form, key), *t);
      }
    }
  }

  // Measures `text` in the label's box at every aspect class; misses are
  // gathered by table, key and label, with the aspects where they happen.
  void Fit(const StringTable& table, const std::string& pointer, const std::string& text, Text& label) {
    // The em stands for the height: the UI centres it in the box.
    const float width = font_.Width(text, label.fontSize), height = label.fontSize;
    for (const framing::Aspect& a : framing::Aspects()) {
      // The smaller ratio makes one side of the canvas match 1080 x 1920 while the other is at
      // least as long. A 1080 x 2400 screen has scale 1 and keeps its size; 1536 x 2048 has scale
      // 1.067 and becomes 1440 x 1920.
      const float scale = std::min(a.width / 1080.f, a.height / 1920.f);
      const Vec2 box = BoxSize(label.object(), {a.width / scale, a.height / scale});
      // Half a unit of slack keeps rounding from counting as overflow: 1000.4 passes in a box of
      // 1000, 1000.6 does not. Both directions must fit.
      if (width <= box.x + 0.5f && height <= box.y + 0.5f) continue;
      // The first miss creates the entry and later aspects add their names to it. The box is
      // overwritten each time, so the one reported belongs to the last aspect that overflowed.
      Miss& m = misses_[{File(table), pointer, label.object().Path(), text}];
      m.aspects.push_back(a.name);
      m.width = width, m.height = height, m.box = box, m.fontSize = label.fontSize;
    }
  }

  void Flush() {
    for (const auto& [where, m] : misses_) {
      // The names must follow the order in which Fit builds the key. The map sorts by that key, so
      // findings come out grouped by file and in the same order on each run.
      const auto& [file, pointer, path, text] = where;
      std::string aspects;
      for (const std::string& a : m.aspects) aspects += (aspects.empty() ? "" : ", ") + a;
      char size[160];
      std::snprintf(size, sizeof size, "%.0f x %.0f at font size %.0f in a box of %.0f x %.0f",
                    double(m.width), double(m.height), double(m.fontSize), double(m.box.x), double(m.box.y));
      report_.Add(file, pointer,
                  "'" + text + "' overflows " + path + " (" + size + ", canvas units) at " + aspects +
                      "; expected a text that fits: shorten it");
    }
  }

  struct Miss {
    std::vector<std::string> aspects;
    float width = 0, height = 0, fontSize = 0;
    Vec2 box{0.f};
  };
  World& world_;
  ContentLoader& loader_;
  Report& report_;
  std::vector<StringTable> tables_;
  std::string folder_;
  TextMeasure font_;
  std::map<std::tuple<std::string, std::string, std::string, std::string>, Miss> misses_;
};

}  // namespace

// A fresh object for each call, so no tables or misses carry over from one check to the next.
void CheckStrings(World& world, ContentLoader& loader, Report& report) {
  StringRules(world, loader, report).Run();
}

}  // namespace tare::checker
