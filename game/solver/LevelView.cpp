#include "game/solver/LevelView.h"

#include <algorithm>
#include <functional>

#include "engine/physics/Physics.h"
#include "game/core/DataManager.h"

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

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The driver's rule: a name, an exact path or a path suffix after a slash.
bool Names(const std::string& path, const std::string& name, const std::string& wanted) {
  return name == wanted || path == wanted || EndsWith(path, "/" + wanted);
}

// The declared flags and numbers of a prop (its own and its class's).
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

bool LevelView::Shown(const Object& o) const {
  for (const Object* p = &o; p && p != &root_; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

bool LevelView::Touchable(Object& o) {
  for (auto& c : o.components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get()); box && box->enabled()) return true;
  return false;
}

std::string LevelView::Key(std::vector<size_t>* flagAt) const {
  std::string key;
  if (flagAt) flagAt->clear();
  for (size_t i = 0; i < props_.size(); ++i) {
    Object& o = *props_[i];
    Prop& p = *o.Get<Prop>();
    key += PathOf(static_cast<int>(i)) + "|" + (Shown(o) ? "s" : "h") + (Touchable(o) ? "t" : "-");
    if (flagAt) flagAt->push_back(key.size());
    key += std::string(p.isOnScale ? "o" : "-") + "|";
    KeyFields fields(key);
    p.Declare(fields);
    key += ";";
  }
  return key;
}

bool LevelView::Pickable(int i) const {
  Object& o = *props_[static_cast<size_t>(i)];
  return o.layer == kPickLayer && Shown(o) && Touchable(o) && prop(i).isCanMove;
}

std::vector<Move> LevelView::PartnerMoves() const {
  std::vector<Move> out;
  const int n = static_cast<int>(props_.size());
  for (int a = 0; a < n; ++a) {
    if (!Pickable(a)) continue;
    const Prop& hp = prop(a);
    for (int b = 0; b < n; ++b) {
      Object& other = *props_[static_cast<size_t>(b)];
      if (b == a || other.tag != DataManager::tag_Prop || !Shown(other) || !Touchable(other)) continue;
      if (hp.InteractionWith(other.name)) out.push_back({Move::Type::OntoPartner, a, b});
    }
  }
  return out;
}

int32_t LevelView::ScaleTotal() const {
  int64_t sum = 0;
  for (size_t i = 0; i < props_.size(); ++i)
    if (const Prop& p = prop(static_cast<int>(i)); p.isOnScale) sum += p.weight;
  return static_cast<int32_t>(sum);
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
  const auto find = [&](const std::string& name) {
    int found = -1;
    for (size_t i = 0; i < props_.size(); ++i) {
      const Object& o = *props_[i];
      const std::string path = root_.name + "/" + PathOf(static_cast<int>(i));
      if (!Names(path, o.name, name) || !Shown(o)) continue;
      if (found >= 0) return -2;
      found = static_cast<int>(i);
    }
    return found;
  };
  const auto why = [&](const std::string& name, int found) {
    *error = "'" + name + "' names " + (found == -2 ? "more than one shown prop" : "no shown prop");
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

std::string LevelView::DriverName(int i, const std::vector<std::string>& reserved) const {
  struct Named {
    std::string path, name;
  };
  std::vector<Named> all;
  for (const std::string& r : reserved) all.push_back({r, r.substr(r.rfind('/') + 1)});
  Walk(root_, [&](Object& o) {
    std::string path;
    for (const Object* p = &o; p && p != &root_; p = p->parent())
      path = Segment(*p) + (path.empty() ? "" : "/") + path;
    all.push_back({root_.name + (path.empty() ? "" : "/" + path), o.name});
  });
  const std::string full = root_.name + "/" + PathOf(i);
  for (size_t cut = full.rfind('/'); cut != std::string::npos;
       cut = cut ? full.rfind('/', cut - 1) : std::string::npos) {
    const std::string candidate = full.substr(cut + 1);
    const auto hits = std::count_if(all.begin(), all.end(),
                                    [&](const Named& n) { return Names(n.path, n.name, candidate); });
    if (hits == 1) return candidate;
    if (cut == 0) break;
  }
  return full;
}

}  // namespace tare::solver
