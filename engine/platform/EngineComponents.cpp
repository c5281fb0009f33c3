// The engine's own component classes, in a file of their own so that tools
// which load content without a game loop (the content fuzzer) need no window,
// GL or sound.

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace tare {

void RegisterEngineComponents(ComponentRegistry& r) {
  r.Add<BoxCollider>();
  r.Add<Camera>();
  r.Add<MeshRenderer>();
  r.Add<SkinnedMesh>();
  r.Add<ParticleEffect>();
  r.Add<Light>();
  r.Add<AudioSource>();
  r.Add<Canvas>();
  r.Add<RectTransform>();
  r.Add<Image>();
  r.Add<Text>();
  r.Add<Button>();
  r.Add<UIInput>();
}

}  // namespace tare
