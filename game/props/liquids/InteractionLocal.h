#pragma once
// The check, shared by the salt, pan, ice, ice-cream and acid props, that an
// interaction's authored partners are all set before it starts (cues and
// pulses: Cues.h).

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "game/feedback/Cues.h"

namespace tare::interaction {

// One authored field an interaction needs: its name and whether it is set.
using Needed = std::pair<const char*, bool>;

// True when any needed field is unset; logs one line naming all of them, so
// the content author sees what to fill in. The caller then ends the
// interaction at once instead of dereferencing an empty reference.
inline bool Missing(const Component& prop, const char* interaction, std::initializer_list<Needed> fields) {
  std::string unset;
  for (const Needed& f : fields)
    if (!f.second) unset += (unset.empty() ? "" : ", ") + std::string(f.first);
  if (unset.empty()) return false;
  LogError(std::string(prop.TypeName()) + " '" + prop.object().Path() + "': " + interaction + " needs " +
           unset + "; the prop is put back");
  return true;
}

}  // namespace tare::interaction
