#pragma once
// The player's accessibility options, kept in the game's progress store
// (never in the stored settings), so they last across runs:
//
// - "access/tapToMove": a tap on a prop picks it up and a tap on a partner or
//   the scale carries it there (game/access/MoveCarrier.h);
// - "access/reducedMotion": no camera zoom or shake, no confetti, short eases;
//   without a choice of the player's it follows the system's preference (the
//   browser's prefers-reduced-motion);
// - "access/largerText": the UI's texts drawn larger, within their boxes.
//
// An option at its default is not stored at all, so a player who never
// touches them keeps a store as it was.

#include "engine/scene/Scene.h"

namespace tare {

enum class AccessOption { TapToMove, ReducedMotion, LargerText };

class AccessOptions : public WorldExtension {
 public:
  // The world's options; its progress store holds their values.
  static AccessOptions& Of(World& world) {
    AccessOptions& options = world.Extension<AccessOptions>();
    options.world_ = &world;
    return options;
  }

  bool On(AccessOption option) const;
  void Set(AccessOption option, bool on);
  bool tapToMove() const { return On(AccessOption::TapToMove); }
  bool reducedMotion() const { return On(AccessOption::ReducedMotion); }
  bool largerText() const { return On(AccessOption::LargerText); }
  // What the system asks for (not stored: read at every start).
  void SetSystemReducedMotion(bool reduce) { systemReducedMotion_ = reduce; }
  bool systemReducedMotion() const { return systemReducedMotion_; }

  // How much longer than its own size a text may be drawn with larger text.
  static constexpr float kLargerText = 1.25f;
  // What eases take with reduced motion, of their own length.
  static constexpr float kReducedEase = 0.3f;
  // The progress key of an option; the family "access/*".
  static const char* Key(AccessOption option);
  static constexpr const char* kKeyFamily = "access/*";

 private:
  World* world_ = nullptr;
  bool systemReducedMotion_ = false;
};

// Seconds of a presentation's ease under the player's options: shorter with
// reduced motion.
float EaseSeconds(World& world, float seconds);
// True when the player asked for less motion (or the system did).
inline bool ReducedMotion(World& world) {
  return AccessOptions::Of(world).reducedMotion();
}

}  // namespace tare
