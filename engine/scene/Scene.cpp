/*
 * Builds and runs a world: a tree of objects with components, reached from elsewhere through
 * generation-checked handles. Objects are owned by the world's flat list, while the tree is made
 * of plain pointers between them. Adding a component or changing activity leads to the create and
 * enable hooks, which fill the two lists that the frame loop reads: components awaiting their
 * first frame and components created so far. Destroy only marks and queues, and the queue is
 * emptied late in Frame, before drawing. Copies are built inactive, have their inner references
 * redirected, and are only then switched on. The lookups at the end find objects by path, by part
 * of a path or by name.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Services.h"
#include "engine/render/Render.h"
#include "engine/storage/Storage.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace tare {

// ---------------------------------------------------------------- slot tables
// Handles name a slot and its generation; freeing a slot bumps the generation,
// so every old handle to it reads as empty. Every world has tables of its own
// (the high bits of a handle's index say whose), so two worlds, each on a
// thread of its own, never touch the same table. The tables outlive their
// worlds: one given back keeps its generations, and the next world to take
// it never revives an old handle.

namespace {

// The low 24 bits of a handle's index are the slot and the top 8 the table, so index 0x03000005 is
// slot 5 of table 3, and 256 tables fit.
constexpr uint32_t kSlotBits = 24;  // slots per world: 16 million
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kMaxSlotTables = 1u << (32 - kSlotBits);  // worlds alive at once

template <class T>
class SlotTable {
 public:
  // Takes the most recently freed slot first, with the generation Free already raised. A new slot
  // starts at generation 1, because 0 marks an empty handle.
  SlotId Alloc(uint32_t table, T* ptr) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      TARE_ASSERT(slots_.size() <= kSlotMask, "a world holds more than 16 million objects or components");
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({nullptr, 1});
    }
    slots_[index].ptr = ptr;
    return {(table << kSlotBits) | index, slots_[index].gen};
  }
  void Free(SlotId id) {
    const uint32_t index = id.index & kSlotMask;
    if (id.gen == 0 || index >= slots_.size()) return;
    Slot& s = slots_[index];
    // An id that was already freed stops here, since its generation no longer matches. Otherwise
    // the index would enter the free list twice and two owners would share one slot.
    if (s.gen != id.gen) return;
    s.ptr = nullptr;
    // A generation that wraps past the largest 32-bit value goes on at 1, so a used slot does not
    // get the generation of an empty handle.
    s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
    free_.push_back(index);
  }
  T* Get(SlotId id) const {
    const uint32_t index = id.index & kSlotMask;
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.gen == id.gen ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    T* ptr;
    uint32_t gen;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

struct SlotTables {
  SlotTable<Object> objects;
  SlotTable<Component> components;
  bool taken = false;
};

// Written under the mutex when a world takes a table never used before; read
// without it, each world only its own entry.
std::atomic<SlotTables*> gSlotTables[kMaxSlotTables];
// Guards which table a world gets and the `taken` flags; lookups through TablesOf do not lock it.
std::mutex gSlotTablesMutex;

// Hands out the lowest-numbered table that is not taken and allocates one only where none was made
// before, so a process holds no more tables than it once had worlds at the same time.
uint32_t TakeSlotTables() {
  std::lock_guard<std::mutex> lock(gSlotTablesMutex);
  for (uint32_t t = 0; t < kMaxSlotTables; ++t) {
    SlotTables* tables = gSlotTables[t].load(std::memory_order_relaxed);
    if (tables && tables->taken) continue;
    if (!tables) {
      tables = new SlotTables;  // kept for the process: see above
      // The release store pairs with the acquire load in TablesOf: a thread that sees the pointer
      // also sees the finished tables behind it.
      gSlotTables[t].store(tables, std::memory_order_release);
    }
    tables->taken = true;
    return t;
  }
  Fatal("more than " + std::to_string(kMaxSlotTables) + " worlds at once");
}

void GiveBackSlotTables(uint32_t t) {
  std::lock_guard<std::mutex> lock(gSlotTablesMutex);
  gSlotTables[t].load(std::memory_order_relaxed)->taken = false;
}

// The number must come from a world or from a non-empty handle, because an entry that was never
// filled is a null pointer.
SlotTables& TablesOf(uint32_t t) {
  return *gSlotTables[t].load(std::memory_order_acquire);
}

}  // namespace

// An empty handle (generation 0) names no table at all.
Object* detail::LookupObject(SlotId id) {
  if (id.gen == 0) return nullptr;
  return TablesOf(id.index >> kSlotBits).objects.Get(id);
}
Component* detail::LookupComponent(SlotId id) {
  if (id.gen == 0) return nullptr;
  return TablesOf(id.index >> kSlotBits).components.Get(id);
}

ObjRef::ObjRef(Object* object) : id_(object ? object->id() : SlotId{}) {}
ObjRef::ObjRef(Object& object) : id_(object.id()) {}
Object* ObjRef::operator->() const {
  Object* o = get();
  TARE_ASSERT(o, "dereferenced an empty or destroyed object handle");
  return o;
}

ComponentRef::ComponentRef(Component* c) : id_(c ? c->id() : SlotId{}) {}

// ---------------------------------------------------------------- component

Component::Component(const Component& other) : enabled_(other.enabled_) {}

Component::~Component() = default;

Object& Component::object() const {
  TARE_ASSERT(object_, "component used before it was added to an object");
  return *object_;
}

World& Component::world() const { return object().world(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

// The flag is stored in any case, but hooks run only for a created component on an active object.
// Otherwise OnActivated reads the flag when the object becomes active.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || !created_ || !object_->activeInHierarchy()) return;
  if (enabled)
    object_->world().EnableComponent(*this);
  else
    object_->world().DisableComponent(*this);
}

// Routines and delayed calls are registered with this component as owner, which is how StopOwner
// finds them on deactivation and destruction. The component must already be on an object, or
// world() asserts.
uint64_t Component::StartRoutine(Routine&& routine) { return world().scheduler().Start(*this, std::move(routine)); }
void Component::StopAllRoutines() { world().scheduler().StopOwner(*this); }

void Component::CallLater(double seconds, std::function<void()> fn) {
  world().scheduler().CallLater(*this, seconds, std::move(fn));
}

// ---------------------------------------------------------------- transform

Mat4 Transform::localToWorld() const {
  // Read from right to left: a point is scaled, then rotated, then moved.
  Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.f), localScale_);
  const Transform* p = parent();
  // Nothing is cached, so each call walks up to the root and costs more the deeper the object
  // sits.
  return p ? p->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
  const Transform* p = parent();
  // Only the parent's matrix is needed, because an object's own rotation and scale do not move its
  // own origin.
  return p ? Vec3(p->localToWorld() * Vec4(localPosition_, 1.f)) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

// Multiplies the scales axis by axis and leaves rotations out, so under a rotated parent with
// unequal scales it is only an approximation.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition_ = p ? Vec3(p->worldToLocal() * Vec4(world, 1.f)) : world;
}

void Transform::SetRotation(Quat world) {
  const Transform* p = parent();
  // Solves parent * local = world for local, which is why the inverse stands on the left.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.f)); }

// Multiplying on the right turns about the object's own axes, and multiplying the world rotation
// on the left turns about the world's axes.
void Transform::Rotate(Vec3 eulerDeg, Space space) {
  const Quat q = QuatFromEuler(eulerDeg);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat q = QuatAngleAxis(degrees, axis);
  // Swings the offset from the point, then turns the object by the same amount. With the point at
  // the origin and 180 degrees about z, an object at (2, 0, 0) lands at (-2, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

Transform* Transform::parent() const {
  Object* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

size_t Transform::childCount() const { return owner_.childCount(); }

Transform& Transform::child(size_t index) const {
  Object* c = owner_.child(index);
  TARE_ASSERT(c, "child index out of range");
  return c->transform();
}

// ---------------------------------------------------------------- object

Object::Object(World& world, std::string objectName, bool isTemplate)
    : name(std::move(objectName)), world_(world), transform_(*this), isTemplate_(isTemplate) {
  id_ = TablesOf(world.slotTables_).objects.Alloc(world.slotTables_, this);
}

// Frees the ids in the body, before the members are destroyed, so handles to these components
// already read as empty while the component destructors run.
Object::~Object() {
  SlotTables& tables = TablesOf(world_.slotTables_);
  for (auto& c : components_) tables.components.Free(c->id_);
  tables.objects.Free(id_);
}

// Destroy marks only the object it is given, so an object below it learns of it by walking up.
bool Object::pendingDestroy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->destroying_) return true;
  return false;
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  // A template counts as inactive whatever its flags say, which keeps hooks from running on its
  // components.
  return !isTemplate_;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // What matters is the state in the whole tree before and after. Under an inactive parent both
  // are false, so the flag changes without running a hook.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  if (was == now) return;
  if (now)
    world_.OnActivated(*this);
  else
    world_.OnDeactivated(*this, false);
}

Object* Object::FindChild(std::string_view childName) const {
  for (Object* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

void Object::SetParent(Object* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  TARE_ASSERT(!newParent || newParent->isTemplate_ == isTemplate_, "cannot move objects between templates and the scene");
  // Walks from the new parent to its root; meeting this object there would close a loop, and every
  // walk up the tree would then run forever.
  for (Object* p = newParent; p; p = p->parent_) TARE_ASSERT(p != this, "cannot parent an object under itself");
  // The world pose depends on the parent, so it has to be read before the object is moved.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  const bool was = activeInHierarchy();
  auto& oldList = parent_ ? parent_->children_ : (isTemplate_ ? world_.templateRoots_ : world_.roots_);
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  parent_ = newParent;
  auto& newList = parent_ ? parent_->children_ : (isTemplate_ ? world_.templateRoots_ : world_.roots_);
  newList.push_back(this);
  // Counts changes to the tree's make-up: objects added, moved or destroyed and components added.
  // Switching an object on or off leaves it alone.
  ++world_.shapeVersion_;
  if (keepWorldPose) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    const Vec3 above = parent_ ? parent_->transform().lossyScale() : Vec3(1.f);
    // Divides out the new parent's scale: a world scale of 6 under a parent of 3 becomes a local
    // 2. A parent scale of 0 cannot be divided out, so the wanted value is stored as it is.
    const auto kept = [](float want, float parent) { return parent != 0.f ? want / parent : want; };
    transform_.SetLocalScale({kept(scale.x, above.x), kept(scale.y, above.y), kept(scale.z, above.z)});
  }
  // Hooks come last, so they see the new parent and the final pose.
  const bool now = activeInHierarchy();
  if (was != now) {
    if (now)
      world_.OnActivated(*this);
    else
      world_.OnDeactivated(*this, false);
  }
}

// The owner, the id and the place in the list are set before any hook, so OnCreate can already use
// object() and handles to itself. On an inactive object no hook runs here; OnActivated creates the
// component later.
Component& Object::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  c.id_ = TablesOf(world_.slotTables_).components.Alloc(world_.slotTables_, &c);
  components_.push_back(std::move(component));
  ++world_.shapeVersion_;
  if (activeInHierarchy()) {
    world_.CreateComponent(c);
    // Everything is checked again because OnCreate may have disabled the component, deactivated
    // the object, or already caused the enable.
    if (c.enabled_ && activeInHierarchy() && !c.live_) world_.EnableComponent(c);
  }
  return c;
}

// The first sibling of a name keeps it bare and later ones get a number: two children called Door
// give "Door" and "Door#2". FindByPath reads the same form. Paths change when siblings are added,
// moved or removed.
std::string Object::Path() const {
  const auto& siblings = parent_ ? parent_->children_ : (isTemplate_ ? world_.templateRoots_ : world_.roots_);
  int same = 0;
  for (const Object* s : siblings) {
    if (s->name == name) ++same;
    if (s == this) break;
  }
  std::string segment = same > 1 ? name + "#" + std::to_string(same) : name;
  return parent_ ? parent_->Path() + "/" + segment : segment;
}

// ---------------------------------------------------------------- registry

void ComponentRegistry::Add(const std::string& typeName, Factory factory) {
  for (auto& [n, f] : factories_)
    if (n == typeName) {
      // Registering a name again replaces its factory in place, so there is one entry per name and
      // its position in Names() stays.
      f = factory;
      return;
    }
  factories_.emplace_back(typeName, factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  for (auto& [n, f] : factories_)
    if (n == typeName) return f();
  return nullptr;
}

bool ComponentRegistry::Has(const std::string& typeName) const {
  return std::any_of(factories_.begin(), factories_.end(), [&](auto& p) { return p.first == typeName; });
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& p : factories_) out.push_back(p.first);
  return out;
}

// ---------------------------------------------------------------- world

World::World()
    : slotTables_(TakeSlotTables()),
      clock_(std::make_unique<Clock>()),
      scheduler_(std::make_unique<Scheduler>(*clock_)),
      tweens_(std::make_unique<Tweens>()),
      physics_(std::make_unique<Physics>()),
      input_(std::make_unique<Input>()),
      screen_(std::make_unique<Screen>()),
      settings_(std::make_unique<MemorySettings>()),
      progress_(std::make_unique<Progress>()),
      services_(std::make_unique<Services>()),
      audio_(std::make_unique<RecordingAudio>()) {}

// No OnDisable or OnDestroy is called on this path; the objects are simply released.
World::~World() {
  // Routines hold pointers into components: end them before the objects go.
  scheduler_.reset();
  // Both lists hold plain pointers to components, so they are emptied before the objects that own
  // them.
  live_.clear();
  firstFrame_.clear();
  objects_.clear();
  extensions_.clear();
  // Comes last because ~Object frees its ids through this table. Given back earlier, the table
  // could be in use by a new world on another thread.
  GiveBackSlotTables(slotTables_);
}

WorldExtension* World::FindExtension(const void* key) const {
  for (const auto& [k, extension] : extensions_)
    if (k == key) return extension.get();
  return nullptr;
}

WorldExtension& World::AddExtension(const void* key, std::unique_ptr<WorldExtension> extension) {
  extensions_.emplace_back(key, std::move(extension));
  // The extension is held by pointer, so this reference stays good when the list grows.
  return *extensions_.back().second;
}

void World::SetSettings(std::unique_ptr<Settings> settings) { settings_ = std::move(settings); }
void World::SetProgress(std::unique_ptr<Progress> progress) { progress_ = std::move(progress); }
void World::SetServices(std::unique_ptr<Services> services) { services_ = std::move(services); }
void World::SetAudio(std::unique_ptr<AudioSystem> audio) { audio_ = std::move(audio); }
uint64_t World::frameCount() const { return clock_->frameCount; }

Object& World::NewObject(std::string name, Object* parent, bool isTemplate) {
  objects_.push_back(std::unique_ptr<Object>(new Object(*this, std::move(name), isTemplate)));
  Object& o = *objects_.back();
  // Remembers the position in the owning list, so DestroyNow can release the object without a
  // search. It must be renewed whenever that list is compacted.
  o.slot_ = objects_.size() - 1;
  o.parent_ = parent;
  ++shapeVersion_;
  if (parent)
    parent->children_.push_back(&o);
  else
    (isTemplate ? templateRoots_ : roots_).push_back(&o);
  return o;
}

Object& World::CreateObject(std::string name, Object* parent) {
  TARE_ASSERT(!parent || !parent->isTemplate_, "use CreateTemplate for template children");
  return NewObject(std::move(name), parent, false);
}

Object& World::CreateTemplate(std::string name, Object* parent) {
  TARE_ASSERT(!parent || parent->isTemplate_, "a template child needs a template parent");
  return NewObject(std::move(name), parent, true);
}

namespace {

// Maps the id of each copied object and component to its copy. The key joins both halves of an id:
// index 5 with generation 2 becomes 0x0000000500000002.
struct CopyMap {
  std::unordered_map<uint64_t, Object*> objects;
  std::unordered_map<uint64_t, Component*> components;
  static uint64_t Key(SlotId id) { return (uint64_t(id.index) << 32) | id.gen; }
};

// Points references that lead inside the copied tree at the copy.
class RemapFields : public Fields {
 public:
  explicit RemapFields(const CopyMap& map) : map_(map) {}
  void Visit(const char*, const FieldInfo& f) override { Remap(f); }

 private:
  // References that lead outside the copied tree are not in the map and keep their target. Arrays
  // are followed element by element and structs through their own declaration, so nested
  // references are reached too.
  void Remap(const FieldInfo& f) {
    if (f.kind == FieldKind::ObjRef) {
      auto& ref = *static_cast<ObjRef*>(f.ptr);
      auto it = map_.objects.find(CopyMap::Key(ref.id()));
      if (it != map_.objects.end()) ref = ObjRef(it->second);
    } else if (f.kind == FieldKind::CompRef) {
      auto& ref = *static_cast<ComponentRef*>(f.ptr);
      auto it = map_.components.find(CopyMap::Key(ref.id()));
      if (it != map_.components.end()) ref = ComponentRef(it->second);
    } else if (f.kind == FieldKind::Array) {
      const size_t n = f.array->size(f.ptr);
      for (size_t i = 0; i < n; ++i) Remap(f.array->element(f.ptr, i));
    } else if (f.kind == FieldKind::Struct) {
      f.declare(f.ptr, *this);
    }
  }
  const CopyMap& map_;
};

}  // namespace

Object& World::Instantiate(const Object& source, Object* parent) {
  TARE_ASSERT(!parent || !parent->isTemplate_, "use InstantiateTemplate to copy into a template");
  Object& root = CopyTree(source, parent, false);
  // The root was built inactive, so this call activates the finished tree in one go, provided the
  // source's own flag is set and the parent is active.
  root.SetActive(source.activeSelf_);
  return root;
}

Object& World::InstantiateTemplate(const Object& source, Object* templateParent) {
  TARE_ASSERT(!templateParent || templateParent->isTemplate_, "a template child needs a template parent");
  return CopyTree(source, templateParent, true);
}

Object& World::CopyTree(const Object& source, Object* parent, bool asTemplate) {
  CopyMap map;
  // A scene copy is built under an inactive root so no hook runs before
  // references are remapped; the caller then sets the root's flag.
  std::function<Object&(const Object&, Object*, bool)> copy = [&](const Object& src, Object* p, bool root) -> Object& {
    Object& o = NewObject(src.name, p, asTemplate);
    // Only the root of a scene copy is forced off; objects below keep the source's flag. Template
    // copies need no such guard, as templates do not count as active.
    o.activeSelf_ = root && !asTemplate ? false : src.activeSelf_;
    o.tag = src.tag;
    o.layer = src.layer;
    o.transform_.SetLocalPosition(src.transform_.localPosition());
    o.transform_.SetLocalRotation(src.transform_.localRotation());
    o.transform_.SetLocalScale(src.transform_.localScale());
    map.objects[CopyMap::Key(src.id_)] = &o;
    for (auto& c : src.components_) {
      Component& nc = o.AddComponent(c->Clone());
      map.components[CopyMap::Key(c->id_)] = &nc;
    }
    for (const Object* child : src.children_) copy(*child, &o, false);
    return o;
  };
  Object& root = copy(source, parent, true);
  RemapFields remap(map);
  // Runs after the whole tree is copied, because a component may refer to an object that is copied
  // later than itself.
  for (auto& [key, c] : map.components) c->Declare(remap);
  return root;
}

void World::Discard(Object& object) {
  TARE_ASSERT(!object.activeInHierarchy(), "only inactive objects and templates are discarded at once");
  DestroyNow(object);
}

// The object stays in the tree and goes on running until FlushDestroys. A second call on it does
// nothing, so it is queued once.
void World::Destroy(Object& object) {
  if (object.destroying_) return;
  TARE_ASSERT(!object.isTemplate_, "templates are not destroyed");
  object.destroying_ = true;
  pendingDestroy_.push_back(&object);
}

namespace {
// Lists parents before children and stops at an inactive object, leaving out all below it, even
// those whose own flag is set.
void CollectActive(Object& root, std::vector<Object*>& out) {
  if (!root.activeSelf()) return;
  out.push_back(&root);
  for (Object* c : root.children()) CollectActive(*c, out);
}
}  // namespace

// Two passes: each component in the activated tree is created before the first one is enabled, so
// an OnEnable can rely on its neighbours' OnCreate having run. The loops use indexes because a
// hook may add components and make the list reallocate.
void World::OnActivated(Object& root) {
  std::vector<Object*> objs;
  CollectActive(root, objs);
  for (Object* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!c.created_) CreateComponent(c);
    }
  for (Object* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // The state is read afresh for each component, since an earlier hook may have switched the
      // object off or enabled this component already.
      if (c.enabled_ && !c.live_ && o->activeInHierarchy()) EnableComponent(c);
    }
}

void World::OnDeactivated(Object& root, bool /*destroying*/) {
  // The root was active until now (its own flag may already be cleared).
  std::vector<Object*> objs{&root};
  for (Object* c : root.children()) CollectActive(*c, objs);
  for (Object* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // Stops routines for disabled components too. SetEnabled(false) alone leaves them running;
      // deactivating the object ends them.
      scheduler_->StopOwner(c);
      if (c.live_) DisableComponent(c);
    }
}

// The world's live_ list holds every created component until its destruction, enabled or not; the
// component's own live_ flag is what tells whether it is enabled now. `created_` is set before the
// hook so that an activation from inside OnCreate does not create it again.
void World::CreateComponent(Component& c) {
  c.created_ = true;
  c.order_ = nextOrder_++;
  live_.push_back(&c);
  c.OnCreate();
}

void World::EnableComponent(Component& c) {
  c.live_ = true;
  // The two flags keep a component from being queued twice and from getting a second OnFirstFrame
  // after being switched off and on.
  if (!c.started_ && !c.queuedFirstFrame_) {
    c.queuedFirstFrame_ = true;
    firstFrame_.push_back(&c);
  }
  c.OnEnable();
}

void World::DisableComponent(Component& c) {
  // An entry still waiting for its first frame stays queued; RunFirstFrames passes over it if the
  // component is still off by then.
  c.live_ = false;
  c.OnDisable();
}

void World::RunFirstFrames() {
  if (firstFrame_.empty()) return;
  std::vector<Component*> batch;
  // The swap leaves an empty queue, so components enabled by these hooks wait for the next Frame
  // instead of changing the list being walked.
  batch.swap(firstFrame_);
  // Sorted by creation, because the queue itself is in the order of enabling.
  std::sort(batch.begin(), batch.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
  for (Component* c : batch) {
    c->queuedFirstFrame_ = false;
    if (c->started_) continue;
    if (!c->IsActiveAndEnabled()) continue;  // queued again at its next enable
    if (c->object().pendingDestroy()) continue;
    c->started_ = true;
    c->OnFirstFrame();
  }
}

void World::RunFrameSteps(bool late) {
  // The count is fixed up front, so components created during the pass are not visited in it.
  // Access by index survives the list growing.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    // A component enabled in mid-frame is not started yet, so it gets no OnFrame or OnLateFrame
    // before its OnFirstFrame.
    if (!c->started_ || !c->live_ || !c->IsActiveAndEnabled()) continue;
    if (late)
      c->OnLateFrame();
    else
      c->OnFrame();
  }
}

// Order matters here: gather the subtree, disable, call OnDestroy, unlink, drop the raw pointers,
// and free the memory last, so hooks still find the tree whole.
void World::DestroyNow(Object& object) {
  std::vector<Object*> subtree;
  // Takes inactive objects as well, unlike CollectActive, since they are freed with the rest.
  std::function<void(Object&)> collect = [&](Object& o) {
    subtree.push_back(&o);
    for (Object* c : o.children_) collect(*c);
  };
  collect(object);
  if (object.activeInHierarchy()) OnDeactivated(object, true);
  for (Object* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      scheduler_->StopOwner(c);
      // Components that were not created got no OnCreate, so they get no OnDestroy either.
      if (c.created_) c.OnDestroy();
      scheduler_->StopOwner(c);  // OnDestroy may not leave work behind
    }
  auto& list = object.parent_ ? object.parent_->children_ : (object.isTemplate_ ? templateRoots_ : roots_);
  // Only the top object is unlinked; those below it are reached only through it and go with it.
  list.erase(std::remove(list.begin(), list.end(), &object), list.end());
  ++shapeVersion_;
  std::unordered_set<const Component*> dead;
  for (Object* o : subtree)
    for (auto& c : o->components_) dead.insert(c.get());
  auto isDead = [&](Component* c) { return dead.count(c) > 0; };
  live_.erase(std::remove_if(live_.begin(), live_.end(), isDead), live_.end());
  firstFrame_.erase(std::remove_if(firstFrame_.begin(), firstFrame_.end(), isDead), firstFrame_.end());
  // Leaves an empty entry instead of closing the gap, so the other objects' slot_ values stay
  // right.
  for (Object* o : subtree) objects_[o->slot_].reset();
  holes_ += subtree.size();
  // Compacts only when at least half the entries are empty: with 10 entries, 4 holes return here
  // and 5 go on. This spreads the cost of moving entries over many destroys.
  if (holes_ * 2 < objects_.size()) return;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
  holes_ = 0;
}

void World::FlushDestroys() {
  while (!pendingDestroy_.empty()) {
    std::vector<ObjRef> batch;
    // Handles are used because one destroy can take other queued objects with it. If a parent and
    // its child are both queued, the child's handle reads as empty once the parent is gone.
    for (Object* o : pendingDestroy_) batch.emplace_back(o);
    pendingDestroy_.clear();
    for (ObjRef& r : batch)
      if (Object* o = r.get()) DestroyNow(*o);
  }
}

// The order is a contract for components: first frames precede OnFrame, and OnLateFrame sees the
// results of physics, routines and tweens. Destroys come before drawing, so an object destroyed
// during these steps is not drawn.
void World::Frame(double dt) {
  clock_->Advance(dt);
  input_->BeginFrame(Vec2(float(screen_->width), float(screen_->height)));
  RunFirstFrames();
  RunFrameSteps(false);
  physics_->Step();
  scheduler_->Run();
  tweens_->Update(clock_->deltaTime, clock_->unscaledDeltaTime);
  RunFrameSteps(true);
  FlushDestroys();
  audio_->Frame(clock_->unscaledTime);
  // A set onRender takes the place of the renderer; with neither, the frame runs without drawing.
  if (onRender)
    onRender();
  else if (renderer_)
    renderer_->Draw(*this);
}

// ---------------------------------------------------------------- lookup

void World::ForEachObject(const std::function<void(Object&)>& fn) const {
  // Visits parents before children, inactive objects included and templates left out. Indexes let
  // `fn` append objects during the walk.
  std::function<void(Object&)> walk = [&](Object& o) {
    fn(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

Object* World::FindByPath(std::string_view path) const {
  const std::vector<Object*>* level = &roots_;
  Object* found = nullptr;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    int wanted = 1;
    const size_t hash = segment.rfind('#');
    std::string_view name = segment;
    if (hash != std::string_view::npos) {
      const std::string digits(segment.substr(hash + 1));
      // Only digits after the last '#' count as a sibling number; "Item#x" is looked up as a plain
      // name. An object really named "Door#2" is reached as "Door#2#1", and a number 0 matches
      // nothing.
      if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
        wanted = std::stoi(digits);
        name = segment.substr(0, hash);
      }
    }
    found = nullptr;
    int seen = 0;
    for (Object* o : *level)
      if (o->name == name && ++seen == wanted) {
        found = o;
        break;
      }
    if (!found) return nullptr;
    level = &found->children_;
  }
  return found;
}

namespace {

// The pieces are views into `path`, so its text must outlive them. A slash at the end adds no
// empty piece.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    out.push_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return out;
}

}  // namespace

// Tries the strictest match first. With the path "Root/Menu/Panel/Button", "Panel/Button" is a
// Suffix, while "Menu/Button" is a Descent because it skips Panel.
NameMatch NamedBy(std::string_view path, std::string_view name, std::string_view wanted) {
  if (wanted.empty()) return NameMatch::None;
  if (path == wanted) return NameMatch::Exact;
  const std::vector<std::string_view> have = Segments(path), want = Segments(wanted);
  // Compares the bare name, so "Door" also matches an object whose path ends in "Door#2".
  if (want.size() == 1 && name == wanted) return NameMatch::Suffix;
  if (want.size() <= have.size() && std::equal(want.rbegin(), want.rend(), have.rbegin()))
    return NameMatch::Suffix;
  if (want.size() < 2 || have.empty() || have.back() != want.back()) return NameMatch::None;
  size_t at = 0;  // the earlier segments, in order, each at or after the last found
  for (size_t i = 0; i + 1 < want.size(); ++i) {
    while (at + 1 < have.size() && have[at] != want[i]) ++at;
    // The last segment is kept for the last wanted piece, which was compared above. Reaching it
    // here means that an earlier piece was not found.
    if (at + 1 >= have.size()) return NameMatch::None;
    ++at;
  }
  return NameMatch::Descent;
}

std::vector<Object*> World::FindNamed(std::string_view nameOrPath) const {
  std::vector<Object*> suffix, descent;
  Object* exact = nullptr;
  ForEachObject([&](Object& o) {
    // The walk cannot be cut short, so after an exact match the remaining visits return before
    // building a path.
    if (exact) return;
    switch (NamedBy(o.Path(), o.name, nameOrPath)) {
      case NameMatch::Exact:
        exact = &o;
        break;
      case NameMatch::Suffix:
        suffix.push_back(&o);
        break;
      case NameMatch::Descent:
        descent.push_back(&o);
        break;
      case NameMatch::None:
        break;
    }
  });
  // Kinds of match are not mixed: an exact one stands alone, and looser descents count only when
  // there is no suffix match.
  if (exact) return {exact};
  return suffix.empty() ? descent : suffix;
}

// Returns an object only when it is the single match. `ambiguous` lets the caller tell several
// matches from none, as both give null.
Object* World::Find(std::string_view nameOrPath, bool* ambiguous) const {
  const std::vector<Object*> found = FindNamed(nameOrPath);
  if (ambiguous) *ambiguous = found.size() > 1;
  return found.size() == 1 ? found.front() : nullptr;
}

}  // namespace tare
