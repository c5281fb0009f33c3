#pragma once
// Touch that answers, as drawn: the held prop lifts a little and grows (so
// does its shadow), and wherever the game sets a prop's pose at once (onto the
// plate, back to its rest place, into an interaction's working pose, a new
// place in the scale's layout) the drawn prop eases there from where it was
// drawn; the badge keeps its fixed tilt through the ease, as the game holds
// it. On the scale's plate, props whose pictures would hide one another are
// drawn spread apart sideways (PlateSpread), the slots the game set staying
// the game's places. A drop on a prop that answers nothing, or that refuses,
// makes that prop shake its head: a small sideways swing that dies away. The
// game's pose is never touched: only the props' presentations.

#include <unordered_map>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/effects/DrawnBounds.h"
#include "game/play/Prop.h"

namespace tare {

class PropFeel : public Component {
  TARE_COMPONENT(PropFeel)
  float easeSeconds = 0.15f;  // from the old drawn pose to the new one
  float liftHeight = 0.2f;    // world units, while held
  float liftScale = 0.06f;    // extra size while held
  float liftSeconds = 0.08f;
  float spreadSeconds = 0.2f;  // the ease apart on the plate and back
  float spreadGap = 0.01f;     // between parted pictures, of the screen's width
  float shakeSeconds = 0.4f;
  float shakeAmount = 0.07f;  // world units at the start of the shake
  float shakeDegrees = 8.f;   // the turn about the vertical that goes with it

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
    float lift = 0.f;    // 0..1
    Vec3 spread{0.f};    // drawn apart on the plate, as eased so far
    float shake = -1.f;  // seconds into the head shake, -1 when none
    bool held = false, onScale = false, canMove = true;
  };
  Track& TrackOf(Prop& prop);
  bool SetAtOnce(const Track& t, const Prop& prop, bool held, Vec3 pos, Quat rot) const;
  void Follow(Track& t, Prop& prop, bool held, float dt);
  void Ease(Track& t, Prop& prop, bool held, float dt);
  void Spread(Track& t, const Prop& prop, float dt);
  void Present(Track& t, Prop& prop, Vec3 offset, Quat turn, float lift);
  void PlateTargets();
  void NoteDropOn(Prop& released, Vec3 back);
  void StartShakes();
  std::vector<Track> _tracks;
  std::unordered_map<const Prop*, size_t> _trackOf;  // this frame's index into _tracks
  std::unordered_map<const Prop*, Vec3> _spreadOf;   // this frame's plate spread
  std::vector<Ref<Prop>> _shakeNext;                 // drops this frame, shaken from the next
  uint64_t _refusedSeen = 0;
  present::MeshBoundsCache _bounds;
};

}  // namespace tare
