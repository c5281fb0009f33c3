// The UI's icons and font made ahead of the renderer (PrepareUiAssets), kept
// for the first renderer that asks.

#include <memory>
#include <mutex>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "engine/ui/UI.h"

namespace tare {

namespace render {

namespace {

struct PreparedUi {
  std::string fontPath;
  SpriteAtlas sprites;
  FontAtlas font;
  std::string fontError;  // empty when the font loaded
};

std::mutex& PreparedMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<PreparedUi>& Prepared() {
  static std::unique_ptr<PreparedUi> p;
  return p;
}

// The texts of active objects, in tree order (the order the first frame
// lays them out, so the glyphs land where that frame would put them).
void PrepareTexts(const Object& o, FontAtlas* font) {
  if (!o.activeSelf()) return;
  if (const Text* t = o.Get<Text>(); t && t->enabled()) font->Prepare(t->text);
  for (const Object* child : o.children()) PrepareTexts(*child, font);
}

}  // namespace

bool TakePreparedUiAssets(const std::string& fontPath, SpriteAtlas* sprites, FontAtlas* font,
                          std::string* fontError) {
  std::unique_ptr<PreparedUi> p;
  {
    std::lock_guard<std::mutex> lock(PreparedMutex());
    if (!Prepared() || Prepared()->fontPath != fontPath) return false;
    p = std::move(Prepared());
  }
  *sprites = std::move(p->sprites);
  *font = std::move(p->font);
  *fontError = p->fontError;
  return true;
}

}  // namespace render

void PrepareUiAssets(const std::string& fontPath, const World* world) {
  auto p = std::make_unique<render::PreparedUi>();
  p->fontPath = fontPath;
  p->sprites.Build();
  p->sprites.DrawAll();
  if (!p->font.Load(fontPath, &p->fontError) && p->fontError.empty()) p->fontError = "the font did not load";
  if (world && p->font.loaded())
    for (const Object* root : world->roots()) render::PrepareTexts(*root, &p->font);
  std::lock_guard<std::mutex> lock(render::PreparedMutex());
  render::Prepared() = std::move(p);
}

}  // namespace tare
