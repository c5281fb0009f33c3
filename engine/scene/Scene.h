#pragma once
// Scene objects, transforms, components, weak handles, authored-field
// declarations and the World that owns them and runs the frame.
//
// Lifecycle of a component (each hook runs on the main thread):
//   OnCreate      once, when its object is first active in the scene
//   OnEnable      every time it becomes active and enabled
//   OnFirstFrame  once, before its first OnFrame (frame phase 2)
//   OnFrame       every frame while active and enabled (phase 3)
//   OnContact     when one of its object's trigger pairs begins (phase 4)
//   OnLateFrame   every frame while active and enabled (phase 7)
//   OnDisable     every time it stops being active and enabled
//   OnDestroy     once, when its object is destroyed (end of frame)
// Timed routines and delayed calls started by a component stop for good when
// its object is hidden or destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace tare {

class Object;
class Component;
class World;
class Routine;
class Clock;
class Scheduler;
class Tweens;
class Physics;
class Input;
class Settings;
class Progress;
class Services;
class AudioSystem;
class Renderer;
struct Screen;

// ---------------------------------------------------------------- handles

// A handle's target: the slot table of the world it lives in (the high bits
// of `index`), the slot in it and the slot's generation. Each world has its
// own tables, so worlds on different threads never share one.
struct SlotId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 never names a live slot
  bool operator==(const SlotId&) const = default;
};

namespace detail {
Object* LookupObject(SlotId id);
Component* LookupComponent(SlotId id);
}  // namespace detail

// Weak handle to a scene object: reads as empty once the object is destroyed.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(Object* object);  // NOLINT: implicit by design
  ObjRef(Object& object);  // NOLINT
  Object* get() const { return detail::LookupObject(id_); }
  Object* operator->() const;
  Object& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return id_ == o.id_; }
  SlotId id() const { return id_; }

 private:
  SlotId id_;
};

// Weak handle to a component of type T (or derived).
class ComponentRef {
 public:
  ComponentRef() = default;
  explicit ComponentRef(Component* c);
  Component* getBase() const { return detail::LookupComponent(id_); }
  SlotId id() const { return id_; }
  void Reset() { id_ = {}; }

 protected:
  SlotId id_;
};

template <class T>
class Ref : public ComponentRef {
 public:
  Ref() = default;
  Ref(T* c) : ComponentRef(c) {}  // NOLINT: implicit by design
  Ref(std::nullptr_t) {}          // NOLINT
  T* get() const { return static_cast<T*>(getBase()); }
  T* operator->() const {
    T* p = get();
    TARE_ASSERT(p, "dereferenced an empty or destroyed component handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return get() == p; }
};

// ---------------------------------------------------------------- fields

// An authored JSON value (a mesh description, a particle style) that its
// copies share and never change: a template's thousand copies hold one
// document, and a reader that derives work from it (a generated mesh) keys
// that work by `hash()`, computed once when the value is set, instead of
// comparing documents every frame. A new value is set by assignment only.
class SharedJson {
 public:
  SharedJson() = default;
  SharedJson(std::nullptr_t) {}      // NOLINT: implicit, as for a JSON null
  SharedJson(nlohmann::json value);  // NOLINT: implicit by design
  const nlohmann::json& get() const;
  operator const nlohmann::json&() const { return get(); }  // NOLINT
  const nlohmann::json* operator->() const { return &get(); }
  // Of the content: equal documents, equal hashes. 0 for null.
  uint64_t hash() const { return hash_; }
  bool is_null() const { return !value_; }
  // Two values with the same hash and the same document (the document is
  // compared only when the hashes agree and the documents are not shared).
  bool operator==(const SharedJson& other) const;

 private:
  std::shared_ptr<const nlohmann::json> value_;  // null for a JSON null
  uint64_t hash_ = 0;
};

// One authored field of a component, as the content loader, instantiate and
// the driver see it. Components list their fields once in Declare().
enum class FieldKind { Int, Float, Bool, String, Vec2, Vec3, Color, Json, SharedJson, ObjRef, CompRef, Array, Struct };

struct FieldInfo;
class Fields;
struct ArrayOps {
  size_t (*size)(void* vec);
  void (*resize)(void* vec, size_t n);
  FieldInfo (*element)(void* vec, size_t i);
};

struct FieldInfo {
  FieldKind kind = FieldKind::Int;
  void* ptr = nullptr;
  // CompRef: the first component of the wanted type on an object, or null.
  Component* (*findOn)(Object& object) = nullptr;
  const char* refType = nullptr;  // CompRef: the wanted type's name
  const ArrayOps* array = nullptr;
  // Struct: a plain record with its own Declare(Fields&) member.
  void (*declare)(void* record, class Fields& fields) = nullptr;
};

namespace detail {
template <class T>
struct FieldOf;
template <>
struct FieldOf<int32_t> { static constexpr FieldKind kind = FieldKind::Int; };
template <>
struct FieldOf<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <>
struct FieldOf<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <>
struct FieldOf<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <>
struct FieldOf<Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <>
struct FieldOf<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <>
struct FieldOf<Color> { static constexpr FieldKind kind = FieldKind::Color; };
template <>
struct FieldOf<ObjRef> { static constexpr FieldKind kind = FieldKind::ObjRef; };
template <>
struct FieldOf<nlohmann::json> { static constexpr FieldKind kind = FieldKind::Json; };
template <>
struct FieldOf<SharedJson> { static constexpr FieldKind kind = FieldKind::SharedJson; };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Type = T;
};
template <class T>
concept HasDeclare = requires(T& t, Fields& f) { t.Declare(f); };
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Type = T;
};

template <class T>
FieldInfo MakeField(T& value);

template <class T>
Component* FindComponentOn(Object& object);

template <class E>
const ArrayOps* VectorOps() {
  static const ArrayOps ops{
      [](void* v) { return static_cast<std::vector<E>*>(v)->size(); },
      [](void* v, size_t n) { static_cast<std::vector<E>*>(v)->resize(n); },
      [](void* v, size_t i) { return MakeField((*static_cast<std::vector<E>*>(v))[i]); }};
  return &ops;
}

template <class T>
FieldInfo MakeField(T& value) {
  FieldInfo f;
  f.ptr = &value;
  if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == sizeof(int32_t), "enum fields are stored as 32-bit integers");
    f.kind = FieldKind::Int;
  } else if constexpr (IsRef<T>::value) {
    f.kind = FieldKind::CompRef;
    f.findOn = &FindComponentOn<typename IsRef<T>::Type>;
    f.refType = IsRef<T>::Type::kTypeName;
  } else if constexpr (IsVector<T>::value) {
    static_assert(!std::is_same_v<typename IsVector<T>::Type, bool>, "use std::vector<int32_t> for flags");
    f.kind = FieldKind::Array;
    f.array = VectorOps<typename IsVector<T>::Type>();
  } else if constexpr (HasDeclare<T>) {
    f.kind = FieldKind::Struct;
    f.declare = [](void* record, Fields& fields) { static_cast<T*>(record)->Declare(fields); };
  } else {
    f.kind = FieldOf<T>::kind;
  }
  return f;
}
}  // namespace detail

class Fields {
 public:
  virtual ~Fields() = default;
  virtual void Visit(const char* name, const FieldInfo& field) = 0;
  template <class T>
  void operator()(const char* name, T& value) {
    Visit(name, detail::MakeField(value));
  }
};

// ---------------------------------------------------------------- components

// Put TARE_COMPONENT(ClassName) first in every concrete component class.
#define TARE_COMPONENT(T)                                                                         \
 public:                                                                                          \
  [[maybe_unused]] static constexpr const char* kTypeName = #T;                                                \
  const char* TypeName() const override { return #T; }                                           \
  std::unique_ptr<::tare::Component> Clone() const override { return std::make_unique<T>(*this); }

class Component {
 public:
  static constexpr const char* kTypeName = "Component";
  Component() = default;
  Component(const Component& other);  // copies authored state, never identity
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual const char* TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Authored fields, by name, once per class (call the base class first).
  virtual void Declare(Fields&) {}

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnContact(Object& /*other*/) {}
  virtual void OnLateFrame() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  Object& object() const;
  World& world() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  SlotId id() const { return id_; }

  // Runs the routine at once up to its first wait; it then belongs to this
  // component. Refused (with a log line) when the object is hidden.
  uint64_t StartRoutine(Routine&& routine);
  void StopAllRoutines();
  // Calls fn once, `seconds` of game time from now, unless the object is
  // hidden or destroyed first.
  void CallLater(double seconds, std::function<void()> fn);

 private:
  friend class World;
  friend class Object;
  Object* object_ = nullptr;
  SlotId id_;
  uint64_t order_ = 0;  // creation order among live components
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not yet
  bool queuedFirstFrame_ = false;
};

// ---------------------------------------------------------------- transform

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(QuatFromEuler(deg)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 deg) { SetRotation(QuatFromEuler(deg)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;

  // Rotates by Euler angles (the fixed convention) in local or world space.
  void Rotate(Vec3 eulerDeg, Space space = Space::Self);
  // Rotates about a world axis through a world point, moving the position.
  void RotateAround(Vec3 point, Vec3 axis, float degrees);

  Transform* parent() const;
  size_t childCount() const;
  Transform& child(size_t index) const;
  Object& object() const { return owner_; }

 private:
  Object& owner_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
};

// ---------------------------------------------------------------- objects

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  std::string name;
  std::string tag;
  int layer = 0;  // physics layer 0..31

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Object*>& children() const { return children_; }
  // Child by name (first match), or null.
  Object* FindChild(std::string_view childName) const;
  // Re-parents; keepWorldPose keeps the world position, rotation and scale
  // (per axis, as lossyScale measures it): an object moved into a scaled
  // frame, such as a socket scaled to shorten the motions authored in its
  // space, keeps its size.
  void SetParent(Object* newParent, bool keepWorldPose = true);

  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetInChildren(bool includeInactive = true) const;
  template <class T>
  T& Add() {
    return static_cast<T&>(AddComponent(std::make_unique<T>()));
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World& world() const { return world_; }
  SlotId id() const { return id_; }
  bool isTemplate() const { return isTemplate_; }
  bool isDestroying() const { return destroying_; }
  // This object or an ancestor is waiting for its deferred destroy.
  bool pendingDestroy() const;
  // Unique path from the root: names joined by "/", a sibling sharing its
  // name with an earlier sibling written with "#2", "#3" ...
  std::string Path() const;

 private:
  friend class World;
  friend class Transform;
  Object(World& world, std::string name, bool isTemplate);

  World& world_;
  SlotId id_;
  Transform transform_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  bool destroying_ = false;
  size_t slot_ = 0;  // index in the world's list of objects it owns
};

template <class T>
T* Object::GetInChildren(bool includeInactive) const {
  if (T* t = Get<T>()) return t;
  for (Object* c : children_) {
    if (!includeInactive && !c->activeSelf()) continue;
    if (T* t = c->GetInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
Component* detail::FindComponentOn(Object& object) {
  return object.Get<T>();
}

// ---------------------------------------------------------------- registry

// Creates components by class name, for the content loader.
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  template <class T>
  void Add() {
    Add(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  void Add(const std::string& typeName, Factory factory);
  std::unique_ptr<Component> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, Factory>> factories_;
};

// ---------------------------------------------------------------- names

// The one naming rule of the driver, the solver and the content checker. An
// object's path joins its ancestors' names with "/", a sibling that shares its
// name with an earlier sibling written "Name#2", "Name#3" ... Among the objects
// to name, `wanted` names: the one at that exact path; failing that, those
// whose path ends in its segments (a single word also names every object of
// that name: "CocoHalf" names "CocoHalf#2" too); failing that, those whose path
// holds its segments in order, the last one last ("Level/Knife" names
// "Level/Stone/Knife").
enum class NameMatch { None, Exact, Suffix, Descent };
NameMatch NamedBy(std::string_view path, std::string_view name, std::string_view wanted);

// ---------------------------------------------------------------- world

// What the application keeps per world beside the engine's own parts (its
// game state, its registered managers): World::Extension<T>() makes one T on
// first use. The engine never names an application's type; it only keeps the
// extension and destroys it after the world's objects.
class WorldExtension {
 public:
  virtual ~WorldExtension() = default;
};

namespace detail {
template <class T>
struct ExtensionKey {
  static constexpr char key = 0;  // its address names T
};
}  // namespace detail

struct Screen {
  int width = 1080;
  int height = 1920;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new active object at the root, or under `parent`.
  Object& CreateObject(std::string name, Object* parent = nullptr);
  // A template object: never active in the scene, copied by Instantiate.
  Object& CreateTemplate(std::string name, Object* parent = nullptr);
  // Deep copy of `source` and its children, components and field values;
  // references that point inside the copy are remapped to the copy.
  Object& Instantiate(const Object& source, Object* parent = nullptr);
  // The same deep copy, made as a template under `templateParent` (or as a new
  // template root): for loaders composing templates out of templates.
  Object& InstantiateTemplate(const Object& source, Object* templateParent = nullptr);
  // Deferred to the end of the frame (phase 8).
  void Destroy(Object& object);
  // Removes an inactive object or a template, with its children, at once:
  // for a loader backing out of a half-built tree. Not for use during a frame.
  void Discard(Object& object);

  // One frame of `dt` seconds of real time, in the fixed phase order.
  void Frame(double dt);

  const std::vector<Object*>& roots() const { return roots_; }
  const std::vector<Object*>& templateRoots() const { return templateRoots_; }
  // An object by exact path ("A/B#2/C"), or by a name or path suffix when that
  // is unique (NamedBy). Null when unknown; `ambiguous` tells the two apart.
  Object* Find(std::string_view nameOrPath, bool* ambiguous = nullptr) const;
  // Every object of the scene (in scene order) that `nameOrPath` names by
  // the naming rule (NamedBy); one for a unique name.
  std::vector<Object*> FindNamed(std::string_view nameOrPath) const;
  Object* FindByPath(std::string_view path) const;
  void ForEachObject(const std::function<void(Object&)>& fn) const;
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    ForEachObject([&](Object& o) {
      for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    });
    return out;
  }

  Clock& clock() { return *clock_; }
  Scheduler& scheduler() { return *scheduler_; }
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }
  Input& input() { return *input_; }
  Screen& screen() { return *screen_; }
  Settings& settings() { return *settings_; }
  // The game's own store beside the settings (everything it keeps beyond them).
  Progress& progress() { return *progress_; }
  Services& services() { return *services_; }
  AudioSystem& audio() { return *audio_; }
  Renderer* renderer() { return renderer_; }

  // The platform replaces the default in-memory / recording parts.
  void SetSettings(std::unique_ptr<Settings> settings);
  void SetProgress(std::unique_ptr<Progress> progress);
  void SetServices(std::unique_ptr<Services> services);
  void SetAudio(std::unique_ptr<AudioSystem> audio);
  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
  // Where the application keeps its files (stored settings, developer
  // screenshots); empty when it has none.
  const std::string& dataPath() const { return dataPath_; }
  void SetDataPath(std::string path) { dataPath_ = std::move(path); }

  uint64_t frameCount() const;
  // Counts every change of the scene's shape: an object made, destroyed or
  // given another parent, a component added. What a walk of the scene found
  // (which objects, which components) holds while this stays the same.
  uint64_t shapeVersion() const { return shapeVersion_; }
  // Phase hooks for the platform: the renderer is drawn from here.
  std::function<void()> onRender;

  // This world's T (a WorldExtension, default-constructible), made on first use.
  template <class T>
  T& Extension() {
    static_assert(std::is_base_of_v<WorldExtension, T>, "a world extension derives from WorldExtension");
    const void* key = &detail::ExtensionKey<T>::key;
    if (WorldExtension* found = FindExtension(key)) return static_cast<T&>(*found);
    return static_cast<T&>(AddExtension(key, std::make_unique<T>()));
  }
  // The slot tables this world's handles name (see SlotId).
  uint32_t slotTables() const { return slotTables_; }

 private:
  friend class Object;
  friend class Component;
  void OnActivated(Object& root);
  void OnDeactivated(Object& root, bool destroying);
  void CreateComponent(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void RunFirstFrames();
  void RunFrameSteps(bool late);
  void FlushDestroys();
  void DestroyNow(Object& object);
  Object& CopyTree(const Object& source, Object* parent, bool asTemplate);
  Object& NewObject(std::string name, Object* parent, bool isTemplate);
  WorldExtension* FindExtension(const void* key) const;
  WorldExtension& AddExtension(const void* key, std::unique_ptr<WorldExtension> extension);

  uint32_t slotTables_ = 0;  // given back when every object has gone
  // Declared before the objects: destroyed after them.
  std::vector<std::pair<const void*, std::unique_ptr<WorldExtension>>> extensions_;

  // Owned objects; a destroyed one leaves a hole until holes are half the
  // list, so destroying a small tree costs its own size, not the world's.
  std::vector<std::unique_ptr<Object>> objects_;
  size_t holes_ = 0;
  std::vector<Object*> roots_;
  std::vector<Object*> templateRoots_;
  std::vector<Component*> live_;        // created components, creation order
  std::vector<Component*> firstFrame_;  // waiting for their first-frame step
  std::vector<Object*> pendingDestroy_;
  uint64_t nextOrder_ = 1;
  bool liveDirty_ = false;
  uint64_t shapeVersion_ = 0;

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<AudioSystem> audio_;
  Renderer* renderer_ = nullptr;
  std::string dataPath_;
};

}  // namespace tare
