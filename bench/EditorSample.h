#pragma once
// The editor's verdict after an edit, timed: a six-prop draft (two glasses
// to pour between, four plain props) edited step by step as a player edits
// (the target, a weight, a bound, a prop moved), each draft judged as the
// editor judges it. The reference is the same verdict with the solver
// stepped at the game's fixed 0.01 s, from the same run. Shared by
// bench/editor_bench.cpp and the browser's bench/web/EditorBench.cpp.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"
#include "game/editor/Catalogue.h"
#include "game/editor/LevelVerdict.h"

namespace tare::bench {

struct EditorFigures {
  size_t edits = 0;
  size_t playable = 0;
  double medianMs = 0, maxMs = 0;
};

class EditorSample {
 public:
  explicit EditorSample(const std::string& content) {
    RegisterEngineComponents(registry_);
    RegisterGameComponents(registry_);
    loader_ = std::make_unique<ContentLoader>(world_, registry_, content);
    loader_->LoadScene("scene.json");
    world_.Frame(0.01);
    catalogue_ = editor::Catalogue::Load(*loader_, nullptr);
    drafts_ = Edits();
  }

  EditorFigures Measure(double fixedStep) {
    std::vector<double> ms;
    EditorFigures f;
    for (const editor::Draft& d : drafts_) {
      const auto t0 = std::chrono::steady_clock::now();
      editor::Verdict v = editor::JudgeDraft(world_, d, catalogue_, fixedStep);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      f.playable += v.playable() ? 1 : 0;
      editor::DiscardVerdictLevel(world_, v);
    }
    std::sort(ms.begin(), ms.end());
    f.edits = ms.size();
    f.medianMs = ms[ms.size() / 2];
    f.maxMs = ms.back();
    return f;
  }

 private:
  int Id(const char* name) const {
    for (const editor::PropKind& k : catalogue_.kinds())
      if (k.name == name) return k.id;
    return 0;
  }
  editor::DraftProp Prop(const char* name, int column, int row, int32_t w, int32_t lo = 0,
                         int32_t hi = 1000) const {
    return {Id(name), editor::CellAt(column, row), w, lo, hi};
  }
  std::vector<editor::Draft> Edits() const {
    editor::Draft d{
        430,
        {Prop("Water", 2, 4, 300, 100, 500), Prop("Water_Mid", 10, 4, 200, 100, 300), Prop("Coin", 6, 1, 30),
         Prop("Egg", 2, 1, 40), Prop("Book", 10, 1, 100), Prop("Jar", 6, 4, 120)}};
    std::vector<editor::Draft> out{d};
    for (int i = 0; i < 40; ++i) {
      switch (i % 4) {
        case 0:
          d.target += (i % 8 == 0) ? 10 : -10;
          break;
        case 1:
          d.props[2].weight = 30 + 10 * (i % 3);
          break;
        case 2:
          d.props[1].maxWeight = 300 + 50 * (i % 2);
          break;
        default:
          d.props[3].cell = editor::CellAt(i % 8 == 3 ? 0 : 2, 1);
          break;
      }
      out.push_back(d);
    }
    return out;
  }

  ComponentRegistry registry_;
  World world_;
  std::unique_ptr<ContentLoader> loader_;
  editor::Catalogue catalogue_;
  std::vector<editor::Draft> drafts_;
};

}  // namespace tare::bench
