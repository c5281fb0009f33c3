// The UI font: a signed-distance atlas baked with stb_truetype from a font
// file read at run time, and the text layout over it.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace tare::render {

namespace {

constexpr int kPadding = 6;  // texels of distance field around each glyph
constexpr unsigned char kOnEdge = 128;
// 128 / 6 is about 21.3 per texel, so the stored value falls from 128 at the outline to 0 six
// texels outside it, just where the padding ends.
constexpr float kDistScale = float(kOnEdge) / float(kPadding);  // value per texel of distance

// An empty file still returns true, which is why Load tests for emptiness as well.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  *out = std::move(data);
  return true;
}

// The order counts: the first code point fills the high half, so "AV" and "VA" have separate
// kerning entries.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return (uint64_t(a) << 32) | b;
}

}  // namespace

struct FontAtlas::Impl {
  std::vector<uint8_t> ttf;  // stbtt_fontinfo points into it
  stbtt_fontinfo info;
  float scale = 1.f;
  // Glyphs fill a row from left to right; rowHeight is the tallest so far and decides where the
  // next row starts.
  int penX = 1, penY = 1, rowHeight = 0;  // shelf packing
  bool full = false;
};

// Nothing in the atlas changes until the file has been read and parsed, so a failed Load leaves an
// earlier font working. `error` may be null.
bool FontAtlas::Load(const std::string& ttfPath, std::string* error) {
  auto impl = std::make_shared<Impl>();
  if (!ReadFile(ttfPath, &impl->ttf) || impl->ttf.empty()) {
    if (error) *error = "cannot read the UI font " + ttfPath + " (install fonts-dejavu-core)";
    return false;
  }
  if (!stbtt_InitFont(&impl->info, impl->ttf.data(), stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0))) {
    if (error) *error = ttfPath + " is not a TrueType font";
    return false;
  }
  impl->scale = stbtt_ScaleForMappingEmToPixels(&impl->info, kBakePixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
  ascent_ = float(ascent) * impl->scale;
  descent_ = float(descent) * impl->scale;
  lineGap_ = float(gap) * impl->scale;
  impl_ = impl;
  pixels_.assign(size_t(kSize) * kSize, 0);
  glyphs_.clear();
  kern_.clear();
  changed_ = false;
  // Needs impl_ and the cleared pixels from above. It comes first so that missing_ is ready before
  // other text is baked.
  Bake('?');
  missing_ = glyphs_['?'];
  return true;
}

void FontAtlas::Bake(uint32_t cp) {
  Impl& m = *impl_;
  GlyphInfo g;
  // The replacement is stored under this code point too, so Prepare finds an entry and does not
  // try it again.
  if (!stbtt_FindGlyphIndex(&m.info, int(cp)) || m.full) {
    glyphs_[cp] = missing_;
    return;
  }
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&m.info, int(cp), &advance, &bearing);
  g.advance = float(advance) * m.scale;
  g.present = true;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      stbtt_GetCodepointSDF(&m.info, m.scale, int(cp), kPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
  // A glyph without an outline, such as a space, yields no bitmap but still keeps its advance.
  if (sdf) {
    // One texel stays free between glyphs and rows: after a row at penY 1 whose tallest glyph is
    // 40, the next starts at 42.
    if (m.penX + w + 1 > kSize) m.penX = 1, m.penY += m.rowHeight + 1, m.rowHeight = 0;
    if (m.penY + h + 1 > kSize) {
      m.full = true;  // later glyphs draw as the replacement
      stbtt_FreeSDF(sdf, nullptr);
      glyphs_[cp] = missing_;
      return;
    }
    for (int r = 0; r < h; ++r)
      std::copy_n(sdf + r * w, w, &pixels_[size_t(m.penY + r) * kSize + size_t(m.penX)]);
    // The range is half-open and grows until TakeChanged: glyphs on rows 1 to 41 and 42 to 80 give
    // 1 and 80.
    changedRows_[0] = changed_ ? std::min(changedRows_[0], m.penY) : m.penY;
    changedRows_[1] = changed_ ? std::max(changedRows_[1], m.penY + h) : m.penY + h;
    changed_ = true;
    stbtt_FreeSDF(sdf, nullptr);
    g.u0 = float(m.penX) / kSize, g.v0 = float(m.penY) / kSize;
    g.u1 = float(m.penX + w) / kSize, g.v1 = float(m.penY + h) / kSize;
    // Offsets from the pen on the baseline, in baked pixels with y downwards and the padding
    // included; LayoutText scales them.
    g.x0 = float(xoff), g.y0 = float(yoff), g.x1 = float(xoff + w), g.y1 = float(yoff + h);
    m.penX += w + 1;
    m.rowHeight = std::max(m.rowHeight, h);
  }
  glyphs_[cp] = g;
}

// Glyph() is const and cannot bake, so text must pass through here before it is measured or laid
// out.
void FontAtlas::Prepare(const std::string& text) {
  if (!impl_) return;
  for (uint32_t cp : DecodeUtf8(text))
    if (cp >= 32 && !glyphs_.count(cp)) Bake(cp);
}

// Reading clears the flag, so a caller that drops the returned rows will not be told of them
// again.
bool FontAtlas::TakeChanged(int* firstRow, int* endRow) {
  const bool c = changed_;
  if (firstRow) *firstRow = c ? changedRows_[0] : 0;
  if (endRow) *endRow = c ? changedRows_[1] : 0;
  changed_ = false;
  return c;
}

const GlyphInfo& FontAtlas::Glyph(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it != glyphs_.end() ? it->second : missing_;
}

bool FontAtlas::Has(uint32_t codepoint) const {
  return impl_ && stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) != 0;
}

float FontAtlas::Kern(uint32_t a, uint32_t b) const {
  if (!impl_) return 0.f;
  const uint64_t key = PairKey(a, b);
  auto it = kern_.find(key);
  if (it != kern_.end()) return it->second;
  const float k = float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->scale;
  kern_[key] = k;
  return k;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The last continuation byte sits at i + extra, which must still be inside the string.
    if (extra < 0 || i + size_t(extra) >= s.size()) {  // a bad lead byte or a cut-off sequence
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for E2 82 AC it leaves 2, and the loop then makes
    // 0x82 and 0x20AC.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t cc = uint8_t(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A broken sequence gives up only its lead byte, so C3 41 decodes to 0xFFFD followed by 'A'.
    i += ok ? size_t(extra) + 1 : 1;
  }
  return out;
}

namespace {

// In baked pixels, summed from advances rather than ink, with kerning only between neighbours.
float LineWidth(const FontAtlas& font, const std::vector<uint32_t>& line) {
  float w = 0.f;
  for (size_t i = 0; i < line.size(); ++i) {
    w += font.Glyph(line[i]).advance;
    if (i + 1 < line.size()) w += font.Kern(line[i], line[i + 1]);
  }
  return w;
}

}  // namespace

// The added newline closes the last line, so empty text counts as one line. The height is
// pixelSize per line, not the ascent-based line height of LayoutText.
Vec2 TextExtent(FontAtlas& font, const std::string& text, float pixelSize) {
  font.Prepare(text);
  float widest = 0.f;
  int lines = 0;
  std::vector<uint32_t> line;
  for (uint32_t cp : DecodeUtf8(text + "\n")) {
    if (cp != '\n') {
      if (cp != '\r') line.push_back(cp);
      continue;
    }
    widest = std::max(widest, LineWidth(font, line));
    line.clear();
    ++lines;
  }
  return {widest * pixelSize / FontAtlas::kBakePixels, float(lines) * pixelSize};
}

// Appends to `out`, six vertices per visible glyph, without wrapping or clipping to the rect.
void LayoutText(FontAtlas& font, const std::string& text, const Rect& rect, float pixelSize,
                const std::string& align, Color color, std::vector<UIVertex>* out) {
  if (!font.loaded() || pixelSize <= 0.f) return;
  font.Prepare(text);
  std::vector<std::vector<uint32_t>> lines(1);
  for (uint32_t cp : DecodeUtf8(text)) {
    if (cp == '\n')
      lines.emplace_back();
    else if (cp != '\r')
      lines.back().push_back(cp);
  }
  const float s = pixelSize / FontAtlas::kBakePixels;
  const float lineHeight = (font.ascent() - font.descent() + font.lineGap()) * s;
  // The gap lies only between lines: at s = 1 with ascent 30, descent -8 and gap 2, two lines take
  // 2 * 40 - 2 = 78, and in a rect 100 high the first baseline is 11 + 30 = 41 below its top.
  const float blockHeight = float(lines.size()) * lineHeight - font.lineGap() * s;
  float baseline = rect.y + (rect.h - blockHeight) * 0.5f + font.ascent() * s;
  for (const auto& line : lines) {
    const float width = LineWidth(font, line) * s;
    // Any value other than "left" or "right" centres the line; one wider than the rect then
    // overhangs both sides equally.
    float pen = align == "left"    ? rect.x
                : align == "right" ? rect.x + rect.w - width
                                   : rect.x + (rect.w - width) * 0.5f;
    for (size_t i = 0; i < line.size(); ++i) {
      const GlyphInfo& g = font.Glyph(line[i]);
      // Glyphs without a picture add no quad but still move the pen.
      if (g.x1 > g.x0) {
        const float x0 = pen + g.x0 * s, x1 = pen + g.x1 * s;
        const float y0 = baseline + g.y0 * s, y1 = baseline + g.y1 * s;
        const UIVertex tl{{x0, y0, 0.f}, color, {g.u0, g.v0}};
        const UIVertex tr{{x1, y0, 0.f}, color, {g.u1, g.v0}};
        const UIVertex br{{x1, y1, 0.f}, color, {g.u1, g.v1}};
        const UIVertex bl{{x0, y1, 0.f}, color, {g.u0, g.v1}};
        out->insert(out->end(), {tl, tr, br, tl, br, bl});
      }
      pen += g.advance * s;
      // Must match LineWidth's kerning, or right-aligned and centred lines would be off.
      if (i + 1 < line.size()) pen += font.Kern(line[i], line[i + 1]) * s;
    }
    baseline += lineHeight;
  }
}

}  // namespace tare::render

namespace tare {

TextMeasure::TextMeasure() = default;
TextMeasure::~TextMeasure() = default;

// The new atlas replaces the old one only after it has loaded, so a failure keeps the previous
// font.
bool TextMeasure::Load(const std::string& fontPath, std::string* error) {
  auto font = std::make_unique<render::FontAtlas>();
  if (!font->Load(fontPath, error)) return false;
  font_ = std::move(font);
  return true;
}

// Not const, because measuring may bake glyphs into the atlas.
float TextMeasure::Width(const std::string& text, float pixelSize) {
  return font_ ? render::TextExtent(*font_, text, pixelSize).x : 0.f;
}

// Lists each code point once, in order of first appearance, skipping control characters. It asks
// the font itself, so nothing is baked.
std::vector<uint32_t> TextMeasure::Missing(const std::string& text) const {
  std::vector<uint32_t> out;
  if (!font_) return out;
  for (uint32_t cp : render::DecodeUtf8(text))
    if (cp >= 32 && !font_->Has(cp) && std::find(out.begin(), out.end(), cp) == out.end()) out.push_back(cp);
  return out;
}

}  // namespace tare
