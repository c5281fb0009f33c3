#include "game/ui/ResultView.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/play/ElectronicScale.h"
#include "game/ui/LocalizedLabel.h"

namespace tare {

void ResultView::Declare(Fields& f) {
  Component::Declare(f);
  f("text_Total", text_Total);
}

// The view shows after the display has finished counting, so the scale's
// count is the total that ended the level.
void ResultView::OnEnable() {
  GameManager* gm = GameManager::Instance(world()).get();
  MapManager* maps = MapManager::Instance(world()).get();
  const Map* map = maps ? maps->currentMap.get() : nullptr;
  const ElectronicScale* scale = gm ? gm->electronicScale.get() : nullptr;
  Text* label = text_Total.get();
  if (!map || !scale || !label) return;
  const int64_t total = scale->numNow();
  const int64_t target = map->passLevelCondition;
  TextArgs args{{"total", std::to_string(total)}, {"target", std::to_string(target)}};
  if (total > target) args.emplace_back("over", std::to_string(total - target));
  Localize(label, total > target ? "total_over" : "total", std::move(args));
}

}  // namespace tare
