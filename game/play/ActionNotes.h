#pragma once
// What the contact protocol last did, for the presentation to frame it: the
// interaction it began most recently (the held prop and its partner), and the
// contact it refused most recently (a prop the held one has no entry for,
// which put the held one back). The protocol writes them; only drawn-only components read it, so nothing the
// game answers depends on it. Each world has its own (a search's sandbox too).

#include <cstdint>

#include "engine/scene/Scene.h"

namespace tare {

class ActionNotes : public WorldExtension {
 public:
  static ActionNotes& Of(World& world) { return world.Extension<ActionNotes>(); }

  struct Note {
    ObjRef held, other;
    uint64_t count = 0;  // notes of the kind so far: a reader sees a new one by it
  };

  void Start(Object& held, Object& partner) { Set(started_, held, partner); }
  void Refuse(Object& held, Object& other) { Set(refused_, held, other); }
  const Note& started() const { return started_; }
  const Note& refused() const { return refused_; }

 private:
  static void Set(Note& note, Object& held, Object& other) {
    note.held = held;
    note.other = other;
    ++note.count;
  }
  Note started_, refused_;
};

}  // namespace tare
