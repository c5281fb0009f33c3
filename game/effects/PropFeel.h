#pragma once
// Touch that answers, as drawn: the held prop lifts a little and grows (so
// does its shadow), and wherever the game sets a prop's pose at once (onto the
// plate, back to its rest place, into an interaction's working pose, a new
// place in the scale's layout) the drawn prop eases there from where it was
// drawn; the badge keeps its fixed tilt through the ease, as the game holds
// it. The game's pose is never touched: only the props' presentations.

#include <unordered_map>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/play/Prop.h"

namespace tare {

class PropFeel : public Component {
  TARE_COMPONENT(PropFeel)
  float easeSeconds = 0.15f;  // from the old drawn pose to the new one
  float liftHeight = 0.2f;    // world units, while held
  float liftScale = 0.06f;    // extra size while held
  float liftSeconds = 0.08f;

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;

 private:
  struct Track {
    Ref<Prop> prop;
    Vec3 pos{0.f};  // the game's pose last frame
    Quat rot{1.f, 0.f, 0.f, 0.f};
    Vec3 easedPos{0.f};  // the drawn pose last frame, lift aside
    Quat easedRot{1.f, 0.f, 0.f, 0.f};
    Vec3 fromOffset{0.f};  // drawn minus game pose when the ease began
    Quat fromTurn{1.f, 0.f, 0.f, 0.f};
    float easeLeft = 0.f;
    float lift = 0.f;  // 0..1
    bool held = false, onScale = false, canMove = true;
  };
  Track& TrackOf(Prop& prop);
  bool SetAtOnce(const Track& t, const Prop& prop, bool held, Vec3 pos, Quat rot) const;
  void Follow(Track& t, Prop& prop, bool held, float dt);
  std::vector<Track> _tracks;
  std::unordered_map<const Prop*, size_t> _trackOf;  // this frame's index into _tracks
};

}  // namespace tare
