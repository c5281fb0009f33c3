#pragma once
// The accessibility layer seen from outside the game: the driver's `access`
// answer, and what the browser page's screen-reader layer reads and does
// (the same items, focus and announcements; a focus or an activation there
// is the keyboard's).

#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

// {"focus", "ring", "holding", "items": [{"path", "role", "name", "rect",
// "checked"}], "said": [{"n", "text"}], "options": {...}}.
void FillAccess(World& world, nlohmann::json& out);
// The item at `path` takes the focus, or is activated as Enter would; false
// when no item has that path now.
bool FocusAccessItem(World& world, const std::string& path);
bool ActivateAccessItem(World& world, const std::string& path);
// What the system asks for (the browser's prefers-reduced-motion), which
// reduced motion follows until the player chooses.
void SetSystemReducedMotion(World& world, bool reduce);

}  // namespace tare
