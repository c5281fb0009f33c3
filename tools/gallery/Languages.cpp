/*
 * Builds one contact sheet, a row per string table and a column per panel view, by playing the
 * real game in each language. WriteLanguages first gets the moves that solve level template 0 from
 * SolutionLines, then ShootLanguage plays two scripted runs per language through Play, which sends
 * each line to a Driver and reads the screenshots back. The pictures travel in a vector indexed
 * like kViews and are halved and pasted. Temporary files live under one folder that is removed
 * before the sheet is written.
 */
#include "tools/gallery/Languages.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "game/ui/StringTable.h"

namespace tare::gallery {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uint32_t kSheetPaper = 0xF4EFE6, kSheetInk = 0x2A2A33, kSheetFaint = 0x8A8478;
constexpr int kShotWidth = 432, kShotHeight = 768;  // boxed down by 2 on the sheet
// A view's index here is the N of the "shot N" lines, so a change of order must be made in
// ShootLanguage's scripts too.
const char* const kViews[] = {"start", "settings", "accessibility", "play", "win", "fail"};

// The game in `code`, started on level template `map`, run through driver
// lines; "shot N" writes view N into `views`.
bool Play(const GameHooks& hooks, const std::string& content, const std::string& code, int map,
          const std::vector<std::string>& lines, const std::string& data, std::vector<Picture>& views,
          std::string* error) {
  LaunchOptions o;
  o.headless = o.driver = o.mute = true;
  o.contentDir = content;
  o.dataDir = data;
  o.map = map;
  o.language = code;
  o.width = kShotWidth, o.height = kShotHeight, o.sizeGiven = true;
  App app(o, hooks);
  if (!app.Boot()) return *error = "the game does not start", false;
  Driver driver(app);
  const std::string tmp = data + "/view.png";
  for (const std::string& line : lines) {
    const bool shot = line.rfind("shot ", 0) == 0;
    const std::string sent = shot ? "screenshot " + tmp : line;
    // With exceptions off, an answer that is not JSON comes back discarded; an answer without "ok"
    // counts as a refusal.
    const json answer = json::parse(driver.Handle(sent), nullptr, false);
    if (answer.is_discarded() || !answer.value("ok", false))
      return *error = "'" + sent + "': " + (answer.is_discarded() ? "no answer" : answer.value("error", "")),
             false;
    // The digits after the five characters of "shot " pick the slot, so "shot 4" fills views[4].
    // Each picture is read at once, because the next shot overwrites the same file.
    if (shot && !ReadPicture(tmp, &views[size_t(std::stoi(line.substr(5)))], error)) return false;
  }
  return true;
}

// The recorded solution of the level the game shows, as driver lines.
std::vector<std::string> SolutionLines(const GameHooks& hooks, const std::string& content,
                                       const std::string& data) {
  LaunchOptions o;
  o.headless = o.driver = o.mute = o.noGl = true;
  o.contentDir = content;
  o.dataDir = data;
  o.map = 0;
  App app(o, hooks);
  std::vector<std::string> lines;
  // An empty list is the answer both for a failed boot and for an unreadable state.
  if (!app.Boot()) return lines;
  Driver driver(app);
  driver.Handle("step 1");  // the level is set up at the first frame
  const json state = json::parse(driver.Handle("state"), nullptr, false);
  if (state.is_discarded()) return lines;
  for (const json& move : state["level"]["solution"]) {
    // A move is what to drag, where to, and an optional pause before it: ["Jar", "scale", 1.5]
    // becomes "wait 1.5", then "drag Jar scale".
    if (move.size() > 2) lines.push_back("wait " + move[2].dump());
    lines.push_back("drag " + move[0].get<std::string>() + " " + move[1].get<std::string>());
  }
  return lines;
}

// Plays two runs on different level templates: the first walks the menus and wins, filling slots 0
// to 4, and the second loses, filling slot 5. If the first fails the second is not played, but
// slots already filled keep their pictures.
bool ShootLanguage(const GameHooks& hooks, const std::string& content, const std::string& code,
                   const std::vector<std::string>& solution, const std::string& data,
                   std::vector<Picture>& views, std::string* error) {
  std::vector<std::string> first = {"wait 3.6",
                                    "shot 0",
                                    "tap StartPanel/btn_Setting",
                                    "wait 0.6",
                                    "shot 1",
                                    "tap SettingPanel/btn_Access",
                                    "wait 0.6",
                                    "shot 2",
                                    "tap AccessPanel/btn_Back",
                                    "wait 0.6",
                                    "tap SettingPanel/btn_Back",
                                    "wait 0.6",
                                    "tap StartPanel/btn_ClickStart",
                                    "wait 1.5"};
  first.insert(first.end(), solution.begin(), solution.end());
  // The win view comes before the play view here, since the play view is taken after btn_NextLevel
  // is tapped; the slot numbers put them back in column order.
  first.insert(first.end(), {"wait 4", "shot 4", "tap btn_NextLevel", "wait 1.5", "shot 3"});
  // The third level overloads with its jar and its brick.
  const std::vector<std::string> second = {
      "wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.5", "drag Brick scale", "drag Jar scale", "wait 4",
      "shot 5"};
  return Play(hooks, content, code, 0, first, data + "/a", views, error) &&
         Play(hooks, content, code, 2, second, data + "/b", views, error);
}

}  // namespace

int WriteLanguages(const GalleryOptions& options, const GameHooks& hooks, const std::string& content,
                   const Lettering& font) {
  std::vector<std::string> errors;
  const std::vector<StringTable> tables = LoadStringTables(content, "strings", &errors);
  // The process id keeps two galleries running at the same time out of each other's files.
  const fs::path data = fs::temp_directory_path() / ("tare-gallery-languages-" + std::to_string(::getpid()));
  fs::create_directories(data);
  const std::vector<std::string> solution = SolutionLines(hooks, content, (data / "solution").string());
  const int columns = 6, cellW = kShotWidth / 2, cellH = kShotHeight / 2, gap = 10, pad = 18, top = 56,
            side = 150;
  const int rows = int(tables.size());
  // Two languages make a sheet of 36 + 150 + 6 * 216 + 5 * 10 = 1532 by 56 + 24 + 2 * 394 + 18 =
  // 886 pixels.
  Picture sheet(pad * 2 + side + columns * cellW + (columns - 1) * gap, top + 24 + rows * (cellH + gap) + pad,
                kSheetPaper);
  font.Draw(sheet, "The panels in every language", pad, pad, 24.f, kSheetInk);
  for (int c = 0; c < columns; ++c)
    font.Draw(sheet, kViews[c], pad + side + c * (cellW + gap), top, 17.f, kSheetInk);
  int failures = 0;
  for (int r = 0; r < rows; ++r) {
    const StringTable& t = tables[size_t(r)];
    const int y = top + 24 + r * (cellH + gap);
    font.Draw(sheet, t.code, pad, y + 4, 22.f, kSheetInk);
    font.Draw(sheet, t.name, pad, y + 34, 15.f, kSheetFaint);
    std::vector<Picture> views(columns);
    std::string error;
    const fs::path dir = data / t.code;
    // Play has its screenshots written straight into these folders, so they must exist before the
    // runs; one folder a run also keeps the game data apart.
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    if (!ShootLanguage(hooks, content, t.code, solution, dir.string(), views, &error)) {
      std::fprintf(stderr, "gallery: %s: %s\n", t.code.c_str(), error.c_str());
      ++failures;
    }
    for (int c = 0; c < columns; ++c) {
      const int x = pad + side + c * (cellW + gap);
      // A slot that was not shot still has width 0 and becomes a plain box, so a failed language
      // shows the views it did reach.
      if (views[size_t(c)].width == kShotWidth)
        Paste(sheet, Downscale(views[size_t(c)], 2), x, y);
      else
        FillRect(sheet, x, y, cellW, cellH, kSheetFaint);
    }
  }
  fs::remove_all(data);
  std::string error;
  const std::string out = options.outDir + "/languages.png";
  if (!WritePicture(out, sheet, &error)) {
    std::fprintf(stderr, "gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("gallery: %s (%zu languages)\n", out.c_str(), tables.size());
  return failures ? 1 : 0;
}

}  // namespace tare::gallery
