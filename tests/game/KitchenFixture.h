#pragma once
// The play scene with what the salt, pan, ice-cream, ice and acid tests add:
// their audio cues, pose targets, particle effects, a weight badge, partner
// objects tagged "Prop", and a frame counter that starts at each contact so
// the tests read like the timelines they check (frame k = k * 0.01 s after
// the contact).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/platform/Services.h"
#include "tests/game/PlayFixture.h"

namespace tare::test {

class KitchenScene : public PlayScene {
 public:
  KitchenScene() {
    for (const char* cue :
         {DataManager::audio_Salt, DataManager::audio_SteamWater, DataManager::audio_AlcoholBurner,
          DataManager::audio_IceToWater, DataManager::audio_Acid, DataManager::audio_Compound}) {
      AudioType t;
      t.clip = cue;
      t.name = cue;
      audio->audioTypes.push_back(t);
    }
  }

  // An empty object whose world pose an interaction takes.
  Object& Marker(const char* name, Vec3 pos, Vec3 euler = Vec3(0.f)) {
    Object& o = world.CreateObject(name);
    o.transform().SetPosition(pos);
    o.transform().SetEulerAngles(euler);
    return o;
  }

  ParticleEffect& Effect(const char* name, Object* parent = nullptr) {
    return world.CreateObject(name, parent).Add<ParticleEffect>();
  }

  // A badge under the prop, its change labels hidden at rest.
  CanvasWeight& AddBadge(Prop& prop) { return test::AddBadge(prop); }

  // The player holds `held` and its trigger touches `other`; frame 0 is now.
  void Contact(Prop& held, Object& other) {
    player->prop = &held;
    frame_ = 0;
    held.OnContact(other);
  }
  // Steps on to frame k after the last contact.
  void StepTo(int k) {
    ASSERT_GE(k, frame_);
    Step(world, k - frame_);
    frame_ = k;
  }

  int pulses() { return dynamic_cast<RecordingVibrator&>(world.services().vibrator()).pulses(50); }
  int Count(const char* cue, const char* action) {
    const auto& log = recording().log;
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const AudioLogEntry& e) { return e.clip == cue && e.action == action; }));
  }

 private:
  int frame_ = 0;
};

// The protocol's ending: rest pose, state Start, free to move.
inline void ExpectBackAtRest(const Prop& p) {
  EXPECT_EQ(GameState::Of(p.world()).CurrentState, StateList::Start);
  EXPECT_TRUE(p.isCanMove);
  ExpectVec(p.object().transform().position(), p.initPos());
  ExpectSameRotation(p.object().transform().rotation(), p.initRota());
}

// Still inside the interaction.
inline void ExpectBusy(const Prop& p) {
  EXPECT_EQ(GameState::Of(p.world()).CurrentState, StateList::Pause);
  EXPECT_FALSE(p.isCanMove);
}

}  // namespace tare::test
