/*
 * Each time the win view turns on, this rates the finished level by the player's move count
 * against the length of its recorded solution, records the stars for that level, reports the win
 * to the play modes, then paints the stars and the move text.
 */
#include "game/ui/StarRating.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/core/MapManager.h"
#include "game/core/Stars.h"
#include "game/modes/PlayModes.h"
#include "game/play/PlayerOperation.h"
#include "game/ui/LocalizedLabel.h"

namespace tare {

void StarRating::Declare(Fields& f) {
  Component::Declare(f);
  f("image_Stars", image_Stars);
  f("text_Moves", text_Moves);
  f("starOn", starOn);
  f("starOff", starOff);
}

// Shown with the win view only, so the level was won with the moves counted.
void StarRating::OnEnable() {
  GameManager* gm = GameManager::Instance(world()).get();
  MapManager* maps = MapManager::Instance(world()).get();
  const Map* map = maps ? maps->currentMap.get() : nullptr;
  const PlayerOperation* player = gm ? gm->player.get() : nullptr;
  // Without a level or a player nothing is recorded or repainted.
  if (!map || !player) return;
  const int32_t moves = player->moves();
  const auto shortest = static_cast<int32_t>(map->solution.size());
  _stars = stars::For(moves, shortest);
  stars::Record(world().progress(), maps->currentIndex(), _stars);
  PlayModes::Of(world()).Won(world(), moves, _stars);
  // With _stars at 2, images 0 and 1 take starOn and the rest starOff.
  for (size_t i = 0; i < image_Stars.size(); ++i)
    if (Image* star = image_Stars[i].get()) star->color = static_cast<int32_t>(i) < _stars ? starOn : starOff;
  Localize(text_Moves.get(), "moves", {{"n", std::to_string(moves)}, {"fewest", std::to_string(shortest)}},
           moves);
}

}  // namespace tare
