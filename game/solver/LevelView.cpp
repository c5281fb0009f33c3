#include "game/solver/LevelView.h"

#include <algorithm>
#include <functional>

#include "game/play/Rules.h"

namespace tare::solver {

namespace {

void Walk(Object& o, const std::function<void(Object&)>& fn) {
  fn(o);
  for (Object* c : o.children()) Walk(*c, fn);
}

// "Name", or "Name#2" for the second sibling of that name.
std::string Segment(const Object& o) {
  const std::vector<Object*>& siblings = o.parent() ? o.parent()->children() : o.world().roots();
  int earlier = 0;
  for (const Object* s : siblings) {
    if (s == &o) break;
    if (s->name == o.name) ++earlier;
  }
  return earlier ? o.name + "#" + std::to_string(earlier + 1) : o.name;
}

// The name a path's last segment stands for ("CocoHalf" for "A/CocoHalf#2").
std::string NameOf(const std::string& path) {
  std::string last = path.substr(path.rfind('/') + 1);
  const size_t hash = last.rfind('#');
  if (hash != std::string::npos && hash + 1 < last.size() &&
      last.find_first_not_of("0123456789", hash + 1) == std::string::npos)
    last.resize(hash);
  return last;
}

// A prop's search state (Prop::DeclareState): its integers and flags.
class KeyFields : public Fields {
 public:
  explicit KeyFields(std::string& out) : out_(out) {}
  void Visit(const char* /*name*/, const FieldInfo& f) override {
    if (f.kind == FieldKind::Int)
      out_ += std::to_string(*static_cast<const int32_t*>(f.ptr)) + ",";
    else if (f.kind == FieldKind::Bool)
      out_ += *static_cast<const bool*>(f.ptr) ? "1," : "0,";
  }

 private:
  std::string& out_;
};

}  // namespace

LevelView::LevelView(Object& root) : root_(root), map_(root.Get<Map>()) {
  Walk(root, [&](Object& o) {
    if (o.Get<Prop>()) props_.push_back(&o);
  });
}

// Within the level's tree: a copy kept as a template is shown as it stands.
bool LevelView::Shown(const Object& o) const {
  for (const Object* p = &o; p && p != &root_; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

std::string LevelView::Key(std::vector<size_t>* flagAt) const {
  std::string key;
  if (flagAt) flagAt->clear();
  for (size_t i = 0; i < props_.size(); ++i) {
    Object& o = *props_[i];
    Prop& p = *o.Get<Prop>();
    key += PathOf(static_cast<int>(i)) + "|" + (Shown(o) ? "s" : "h") + (rules::Touchable(o) ? "t" : "-");
    if (flagAt) flagAt->push_back(key.size());
    key += std::string(p.isOnScale ? "o" : "-") + "|";
    KeyFields fields(key);
    p.DeclareState(fields);
    key += ";";
  }
  return key;
}

bool LevelView::Pickable(int i) const {
  const Object& o = *props_[static_cast<size_t>(i)];
  return rules::Pickable(o, Shown(o));
}

std::vector<Move> LevelView::PartnerMoves() const {
  std::vector<Move> out;
  const int n = static_cast<int>(props_.size());
  for (int a = 0; a < n; ++a) {
    if (!Pickable(a)) continue;
    const Prop& hp = prop(a);
    for (int b = 0; b < n; ++b)
      if (const Object& other = *props_[static_cast<size_t>(b)]; rules::Reaches(hp, other, Shown(other)))
        out.push_back({Move::Type::OntoPartner, a, b});
  }
  return out;
}

int32_t LevelView::ScaleTotal() const {
  rules::ScaleSum sum;
  for (size_t i = 0; i < props_.size(); ++i)
    if (const Prop& p = prop(static_cast<int>(i)); p.isOnScale) sum.Add(p.weight);
  return sum.total();
}

std::string LevelView::KindOf(const Move& move) const {
  if (move.type != Move::Type::OntoPartner) return kScaleKind;
  const Interaction* entry = prop(move.held).InteractionWith(props_[static_cast<size_t>(move.partner)]->name);
  return entry ? InteractionKindName(entry->kind) : std::string();
}

Mechanic LevelView::MechanicOf(const Move& move) const {
  if (move.type != Move::Type::OntoPartner) return Mechanic::Scale;
  return tare::MechanicOf(prop(move.held), *props_[static_cast<size_t>(move.partner)])
      .value_or(Mechanic::Scale);
}

bool LevelView::Resolve(const std::pair<std::string, std::string>& named, Move* move,
                        std::string* error) const {
  // The naming rule, as the driver reads names (a prop of the level, shown).
  const auto find = [&](const std::string& name) {
    const std::vector<NameHit> hits = Hits(name);
    if (hits.size() > 1) return -2;
    if (hits.empty() || !Shown(*hits[0].object)) return -1;
    const auto at = std::find(props_.begin(), props_.end(), hits[0].object);
    return at == props_.end() ? -1 : static_cast<int>(at - props_.begin());
  };
  const auto why = [&](const std::string& name, int found) {
    *error = "'" + name + "' names " + (found == -2 ? "more than one object" : "no shown prop");
    return false;
  };
  const int held = find(named.first);
  if (held < 0) return why(named.first, held);
  const bool onScale = prop(held).isOnScale;
  if (named.second == kScaleKind || named.second == named.first) {
    *move = {onScale ? Move::Type::OffScale : Move::Type::OntoScale, held, -1};
    return true;
  }
  const int partner = find(named.second);
  if (partner < 0) return why(named.second, partner);
  *move = {Move::Type::OntoPartner, held, partner};
  return true;
}

std::pair<std::string, std::string> LevelView::Named(const Move& move,
                                                     const std::vector<std::string>& reserved) const {
  const std::string held = DriverName(move.held, reserved);
  if (move.type == Move::Type::OntoScale) return {held, kScaleKind};
  if (move.type == Move::Type::OffScale) return {held, held};
  return {held, DriverName(move.partner, reserved)};
}

std::string LevelView::PathOf(int i) const {
  std::vector<std::string> segments;
  for (const Object* p = props_[static_cast<size_t>(i)]; p && p != &root_; p = p->parent())
    segments.push_back(Segment(*p));
  std::string out;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
  return out;
}

std::vector<LevelView::NameHit> LevelView::Hits(const std::string& wanted,
                                                const std::vector<std::string>& reserved) const {
  std::vector<NameHit> suffix, descent;
  bool exact = false;
  const auto test = [&](Object* o, std::string path, const std::string& name) {
    if (exact) return;
    switch (NamedBy(path, name, wanted)) {
      case NameMatch::Exact:
        exact = true;
        suffix = {{o, std::move(path)}};
        break;
      case NameMatch::Suffix:
        suffix.push_back({o, std::move(path)});
        break;
      case NameMatch::Descent:
        descent.push_back({o, std::move(path)});
        break;
      case NameMatch::None:
        break;
    }
  };
  for (const std::string& r : reserved) test(nullptr, r, NameOf(r));
  Walk(root_, [&](Object& o) {
    std::string path;
    for (const Object* p = &o; p && p != &root_; p = p->parent())
      path = Segment(*p) + (path.empty() ? "" : "/") + path;
    test(&o, root_.name + (path.empty() ? "" : "/" + path), o.name);
  });
  return exact || !suffix.empty() ? suffix : descent;
}

std::string LevelView::DriverName(int i, const std::vector<std::string>& reserved) const {
  const std::string full = root_.name + "/" + PathOf(i);
  const Object* own = props_[static_cast<size_t>(i)];
  for (size_t cut = full.rfind('/'); cut != std::string::npos;
       cut = cut ? full.rfind('/', cut - 1) : std::string::npos) {
    const std::string candidate = full.substr(cut + 1);
    const std::vector<NameHit> hits = Hits(candidate, reserved);
    if (hits.size() == 1 && hits[0].object == own) return candidate;
    if (cut == 0) break;
  }
  return full;
}

}  // namespace tare::solver
