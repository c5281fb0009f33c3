#include "game/solver/LevelView.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "game/play/Rules.h"

namespace tare::solver {

namespace {

// Parent before children, siblings in order; this is what makes prop indices agree between copies
// with the same tree.
void Walk(Object& o, const std::function<void(Object&)>& fn) {
  fn(o);
  for (Object* c : o.children()) Walk(*c, fn);
}

// Every object below `o` with its path below the level's root, the
// siblings' numbers counted in one pass per parent.
void PathsBelow(Object& o, const std::string& prefix, std::vector<std::pair<Object*, std::string>>* out) {
  std::unordered_map<std::string, int> seen;
  for (Object* c : o.children()) {
    const int nth = ++seen[c->name];
    const std::string segment = nth > 1 ? c->name + "#" + std::to_string(nth) : c->name;
    const std::string path = prefix.empty() ? segment : prefix + "/" + segment;
    out->push_back({c, path});
    PathsBelow(*c, path, out);
  }
}

// "Name", or "Name#2" for the second sibling of that name.
std::string Segment(const Object& o) {
  const std::vector<Object*>& siblings = o.parent() ? o.parent()->children() : o.world().roots();
  int earlier = 0;
  for (const Object* s : siblings) {
    // Only earlier namesakes count, so the third "Cup" becomes "Cup#3" and the first stays "Cup".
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

// A prop's integers and flags (its search state, Prop::DeclareState, or all
// it declares); with `identity` false, not the id, which only names its slot
// on the plate.
class KeyFields : public Fields {
 public:
  explicit KeyFields(std::string& out, bool identity = true) : out_(out), identity_(identity) {}
  void Visit(const char* name, const FieldInfo& f) override {
    if (!identity_ && std::string_view(name) == "id") return;
    if (f.kind == FieldKind::Int)
      out_ += std::to_string(*static_cast<const int32_t*>(f.ptr)) + ",";
    else if (f.kind == FieldKind::Bool)
      out_ += *static_cast<const bool*>(f.ptr) ? "1," : "0,";
  }

 private:
  std::string& out_;
  bool identity_;
};

// Every object a component's references lead to, arrays and records included.
class RefTargets : public Fields {
 public:
  explicit RefTargets(std::vector<const Object*>& out) : out_(out) {}
  void Visit(const char* /*name*/, const FieldInfo& f) override { Take(f); }

 private:
  void Take(const FieldInfo& f) {
    switch (f.kind) {
      case FieldKind::ObjRef:
        if (const Object* o = static_cast<const ObjRef*>(f.ptr)->get()) out_.push_back(o);
        return;
      case FieldKind::CompRef:
        if (const Component* c = static_cast<const ComponentRef*>(f.ptr)->getBase())
          out_.push_back(&c->object());
        return;
      case FieldKind::Array:
        for (size_t i = 0; i < f.array->size(f.ptr); ++i) Take(f.array->element(f.ptr, i));
        return;
      case FieldKind::Struct: {
        RefTargets inner(out_);
        f.declare(f.ptr, inner);
        return;
      }
      default:
        return;
    }
  }
  std::vector<const Object*>& out_;
};

bool Within(const Object* o, const Object& top) {
  for (; o; o = o->parent())
    if (o == &top) return true;
  return false;
}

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

// A prop can stand in for another only if nothing tells them apart but
// their names: no reference leads into it from outside it or out of it, and
// no prop lies inside or above it (whose interactions would reach it).
std::vector<int> LevelView::Interchangeable() const {
  std::vector<const Object*> from, to;  // every reference in the level, as pairs
  Walk(root_, [&](Object& o) {
    for (const auto& c : o.components()) {
      std::vector<const Object*> targets;
      RefTargets visitor(targets);
      c->Declare(visitor);
      for (const Object* t : targets) from.push_back(&o), to.push_back(t);
    }
  });
  std::vector<int> group(props_.size());
  std::map<std::string, int> groups;
  for (size_t i = 0; i < props_.size(); ++i) {
    Object& o = *props_[i];
    bool alone = false;
    for (size_t j = 0; j < props_.size() && !alone; ++j)
      alone = j != i && (Within(props_[j], o) || Within(&o, *props_[j]));
    for (size_t r = 0; r < from.size() && !alone; ++r) alone = Within(from[r], o) != Within(to[r], o);
    std::string like = alone ? "#" + std::to_string(i)
                             : std::string(prop(static_cast<int>(i)).TypeName()) + "|" + o.name + "|" +
                                   o.tag + "|" + std::to_string(o.layer) + "|" + (Shown(o) ? "s" : "h") +
                                   (rules::Touchable(o) ? "t" : "-") + "|";
    if (!alone) {
      KeyFields fields(like, false);
      prop(static_cast<int>(i)).Declare(fields);
      prop(static_cast<int>(i)).DeclareState(fields);
    }
    group[i] = groups.emplace(like, static_cast<int>(groups.size())).first->second;
  }
  return group;
}

std::string LevelView::Canonical(std::string key, const std::vector<size_t>& flagAt,
                                 const std::vector<int>& group) {
  if (flagAt.size() != group.size()) return key;
  std::unordered_map<int, size_t> on;  // per group, how many of it lie on the scale
  for (size_t i = 0; i < group.size(); ++i)
    if (key[flagAt[i]] == 'o') ++on[group[i]];
  for (size_t i = 0; i < group.size(); ++i) {
    size_t& left = on[group[i]];
    key[flagAt[i]] = left > 0 ? 'o' : '-';
    if (left > 0) --left;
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
  // Tested first because a scale move need not have a partner index to look up.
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

// Climbs from the prop to the root, which is left out, then joins the segments in reverse.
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
  return DriverNames(reserved)[static_cast<size_t>(i)];
}

// A prop's name is the shortest suffix of its path that it alone answers to
// by the naming rule (NamedBy). A suffix of its own path names it by suffix
// at least, so it is unique exactly when no other object's path ends in it
// (or is it) and, for a single word, no other object bears it as its name:
// so every such name is counted once per object that answers to it, in one
// pass, in place of asking the rule once per prop and suffix.
std::vector<std::string> LevelView::DriverNames(const std::vector<std::string>& reserved) const {
  std::unordered_map<std::string, int> answering;
  const auto count = [&](const std::string& path, const std::string& name) {
    std::unordered_set<std::string> names = {name, path};
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      names.insert(path.substr(slash + 1));
    for (const std::string& n : names) ++answering[n];
  };
  for (const std::string& r : reserved) count(r, NameOf(r));
  std::vector<std::pair<Object*, std::string>> all;
  PathsBelow(root_, "", &all);
  count(root_.name, root_.name);
  for (const auto& [o, path] : all) count(root_.name + "/" + path, o->name);
  std::vector<std::string> out;
  for (size_t i = 0; i < props_.size(); ++i) {
    const std::string full = root_.name + "/" + PathOf(static_cast<int>(i));
    std::string name = full;
    for (size_t cut = full.rfind('/'); cut != std::string::npos && cut > 0; cut = full.rfind('/', cut - 1)) {
      const auto it = answering.find(full.substr(cut + 1));
      if (it == answering.end() || it->second != 1) continue;
      name = it->first;
      break;
    }
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace tare::solver
