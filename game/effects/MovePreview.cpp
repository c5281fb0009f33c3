#include "game/effects/MovePreview.h"

#include <algorithm>
#include <map>

#include "engine/platform/Platform.h"
#include "game/effects/PresentLocal.h"
#include "game/play/CanvasWeight.h"
#include "game/solver/Explorer.h"
#include "game/solver/LevelView.h"
#include "game/solver/Sandbox.h"
#include "game/ui/Language.h"

namespace tare {

namespace {

constexpr const char* kPreviewName = "MovePreview";
// Badge units: the gap between the badge and its label, the label's padding
// and a glyph's advance as a share of the font size (bold digits).
constexpr float kPreviewGap = 6.f;
constexpr float kPreviewPad = 14.f;
constexpr float kPreviewAdvance = 0.62f;
// A badge in the right part of the screen puts its label on its left.
constexpr float kPreviewFlipAt = 0.62f;
// The minus sign (a hyphen reads as a dash at this size).
constexpr const char* kPreviewMinus = "\u2212";

bool PreviewBadgeShown(const solver::LevelView& view, const Prop& p) {
  const CanvasWeight* badge = p.canvasWeight.get();
  return badge && view.Shown(p.object()) && view.Shown(badge->object());
}

std::string PreviewSigned(int32_t d) {
  return d > 0 ? "+" + std::to_string(d) : kPreviewMinus + std::to_string(-int64_t{d});
}

int PreviewIndexOf(const solver::LevelView& view, const Object& o) {
  const auto& props = view.props();
  const auto it = std::find(props.begin(), props.end(), &o);
  return it == props.end() ? -1 : static_cast<int>(it - props.begin());
}

}  // namespace

MovePreview::SandboxSlot::SandboxSlot() = default;
MovePreview::SandboxSlot::SandboxSlot(const SandboxSlot&) {}
MovePreview::SandboxSlot::~SandboxSlot() = default;

void MovePreview::Declare(Fields& f) {
  Component::Declare(f);
  f("highlight", highlight);
  f("gain", gain);
  f("loss", loss);
  f("same", same);
  f("back", back);
  f("fontSize", fontSize);
  f("fadeSeconds", fadeSeconds);
}

std::vector<MovePreview::Seen> MovePreview::Look(Object& level) {
  const solver::LevelView view(level);
  std::vector<Seen> seen;
  for (size_t i = 0; i < view.props().size(); ++i) {
    Prop& p = view.prop(int(i));
    seen.push_back({Ref<Prop>(&p), p.weight, PreviewBadgeShown(view, p)});
  }
  return seen;
}

// Weights that changed, what vanished and what appeared, by the badges the
// player sees. What appears is told on what it came from: the partner when
// the partner went (a cut fruit, a filed plank), else the held prop when it
// went (ground iron, melted ice), else the partner (set concrete).
std::vector<std::pair<size_t, std::string>> MovePreview::Read(World& world, const std::vector<Seen>& before,
                                                              const std::vector<Seen>& after, size_t held,
                                                              size_t partner) {
  std::vector<std::pair<size_t, std::string>> texts;
  std::vector<int32_t> appeared;
  bool heldWent = false, partnerWent = false;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const Seen& b = before[i];
    const Seen& a = after[i];
    if (b.badge && a.badge && a.weight != b.weight) texts.emplace_back(i, PreviewSigned(a.weight - b.weight));
    if (!b.badge && a.badge) appeared.push_back(a.weight);
    if (b.badge && !a.badge) {
      heldWent = heldWent || i == held;
      partnerWent = partnerWent || i == partner;
    }
  }
  if (!appeared.empty()) {
    std::string text = "\u2192";
    for (size_t i = 0; i < appeared.size(); ++i)
      text += (i ? "+" : "") + Language::Format(world, "grams", {{"n", std::to_string(appeared[i])}});
    texts.emplace_back(!partnerWent && heldWent ? held : partner, text);
  }
  if (texts.empty())
    texts.emplace_back(partner,
                       "\u00b1"
                       "0");
  return texts;
}

MovePreview::Effect MovePreview::Of(solver::Sandbox& sandbox, Object& level, Prop& held, Object& partner) {
  Effect effect;
  const solver::LevelView live(level);
  const int heldAt = PreviewIndexOf(live, held.object());
  const int partnerAt = PreviewIndexOf(live, partner);
  if (heldAt < 0 || partnerAt < 0) return effect;
  Object& copy = sandbox.Start(level);
  // The copy's props, in the order of the level in play (a move may put one
  // under another object: a knife hung on the stone).
  const std::vector<Seen> before = Look(copy);
  solver::Explorer explorer(sandbox);
  int32_t total = 0;
  const solver::Move move{solver::Move::Type::OntoPartner, heldAt, partnerAt};
  effect.played = explorer.PlayMove(copy, move, &total) == solver::Outcome::Quiet;
  if (effect.played) {
    const solver::LevelView view(copy);
    std::vector<Seen> after;
    for (const Seen& b : before) {
      Prop& p = *b.prop;
      after.push_back({b.prop, p.weight, PreviewBadgeShown(view, p)});
    }
    for (const auto& [i, text] : Read(level.world(), before, after, size_t(heldAt), size_t(partnerAt)))
      effect.texts.emplace_back(Ref<Prop>(&live.prop(int(i))), text);
  }
  sandbox.Drop(copy);
  return effect;
}

std::string MovePreview::TextFor(const Prop& prop) const {
  for (const Label& l : _labels)
    if (l.prop.get() == &prop && l.root) return l.wanted;
  return {};
}

void MovePreview::OnDisable() {
  Reset();
  for (Label& l : _labels)
    if (Object* o = l.root.get()) o->SetActive(false);
  _labels.clear();
}

void MovePreview::Reset() {
  _known.clear();
  _held = Ref<Prop>();
  _key.clear();
}

// The outcome of the next partner not played yet: one a frame.
void MovePreview::Learn(const std::vector<Object*>& partners) {
  Prop* held = _held.get();
  Map* level = _level.get();
  if (!held || !level) return;
  for (Object* partner : partners) {
    const bool known =
        std::any_of(_known.begin(), _known.end(), [&](const Known& k) { return k.partner.get() == partner; });
    if (known) continue;
    if (!_sandbox.sandbox) _sandbox.sandbox = std::make_unique<solver::Sandbox>();
    _known.push_back({ObjRef(partner), Of(*_sandbox.sandbox, level->object(), *held, *partner)});
    return;
  }
}

void MovePreview::Want(std::vector<std::pair<Prop*, std::string>>& wants, Prop* prop,
                       const std::string& text) const {
  if (!prop) return;
  for (auto& w : wants)
    if (w.first == prop) return;
  wants.emplace_back(prop, text);
}

void MovePreview::OnLateFrame() {
  Map* level = present::CurrentLevel(world());
  if (level != _level.get()) {
    Reset();
    _labels.clear();  // they went with the old level
    _level = level;
  }
  Prop* held = present::Held(world());
  std::vector<std::pair<Prop*, std::string>> wants;
  if (held && level) {
    // A new prop in the hand, or the level changed under it (a fire went out): play again.
    const std::string key = solver::LevelView(level->object()).Key();
    if (held != _held.get() || key != _key) {
      Reset();
      _held = held;
      _key = key;
    }
    const std::vector<Object*> partners = held->PartnersPresent();
    Learn(partners);
    const PartnerHighlight* glow = highlight.get();
    const Object* focus = glow ? glow->focus().get() : nullptr;
    for (const Known& k : _known) {
      Object* partner = k.partner.get();
      if (!partner || std::find(partners.begin(), partners.end(), partner) == partners.end()) continue;
      for (const auto& [prop, text] : k.effect.texts)
        if (prop && (partner == focus || &prop->object() == partner)) Want(wants, prop.get(), text);
    }
  }
  for (Label& l : _labels) l.wanted.clear();
  for (const auto& [prop, text] : wants) LabelOf(*prop).wanted = text;
  for (Label& l : _labels) Draw(l);
}

// A pill beside the badge with the text on it, made the first time it is needed.
MovePreview::Label& MovePreview::LabelOf(Prop& prop) {
  for (Label& l : _labels)
    if (l.prop.get() == &prop && l.root) return l;
  Label& l = _labels.emplace_back();
  l.prop = &prop;
  CanvasWeight* badge = prop.canvasWeight.get();
  if (!badge) return l;
  Object& root = world().CreateObject(kPreviewName, &badge->object());
  auto& rt = root.Add<RectTransform>();
  rt.sizeDelta = Vec2(100.f, fontSize * 1.4f);
  auto& image = root.Add<Image>();
  image.sprite = "pill";
  image.color = back;
  image.raycastTarget = false;
  Object& label = world().CreateObject("Text", &root);
  auto& lrt = label.Add<RectTransform>();
  lrt.anchorMin = Vec2(0.f);
  lrt.anchorMax = Vec2(1.f);
  lrt.sizeDelta = Vec2(0.f);
  auto& text = label.Add<Text>();
  text.fontSize = fontSize;
  text.bold = true;
  text.raycastTarget = false;
  l.root = root;
  l.image = &image;
  l.text = &text;
  root.SetActive(false);
  return l;
}

void MovePreview::Draw(Label& l) {
  Object* root = l.root.get();
  Image* image = l.image.get();
  Text* text = l.text.get();
  if (!root || !image || !text) return;
  const float step = fadeSeconds > 0.f ? world().clock().deltaTime / fadeSeconds : 1.f;
  l.level = present::Approach(l.level, l.wanted.empty() ? 0.f : 1.f, step);
  root->SetActive(l.level > 0.f);
  if (l.level <= 0.f) return;
  if (!l.wanted.empty() && l.wanted != text->text) {
    text->text = l.wanted;
    const Color ink = l.wanted[0] == '+' ? gain : l.wanted.rfind(kPreviewMinus, 0) == 0 ? loss : same;
    text->color = ink;
    // The side is chosen when the text is: a label never jumps while shown.
    Vec2 at;
    const Prop* prop = l.prop.get();
    if (prop && ObjectScreenPoint(world(), prop->canvasWeight->object(), &at))
      l.right = at.x < kPreviewFlipAt * float(world().screen().width);
  }
  auto* rt = root->Get<RectTransform>();
  // Glyphs are counted, not bytes: the arrow and the plus-minus sign take one each.
  size_t glyphs = 0;
  for (unsigned char c : text->text) glyphs += (c & 0xC0) != 0x80;
  rt->sizeDelta.x = float(glyphs) * fontSize * kPreviewAdvance + 2.f * kPreviewPad;
  rt->anchorMin = rt->anchorMax = Vec2(l.right ? 1.f : 0.f, 0.5f);
  rt->pivot = Vec2(l.right ? 0.f : 1.f, 0.5f);
  rt->anchoredPosition = Vec2(l.right ? kPreviewGap : -kPreviewGap, 0.f);
  const float eased = present::Smooth(l.level);
  image->color = Color(back.r, back.g, back.b, back.a * eased);
  text->color.a = eased;
}

}  // namespace tare
