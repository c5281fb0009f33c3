// Meshes on the GPU (shared uploads, morphed copies) and the draw list
// gathered from the scene's mesh renderers each frame.

#include <algorithm>

#include <GLES3/gl3.h>
#include "engine/core/Log.h"

#include "engine/render/GLLocal.h"

namespace tare::render {

namespace {

// One vertex as the buffer holds it: ten floats, 40 bytes, with the normal at byte 12 and the
// colour at byte 24. SetupMeshVao takes its stride and offsets from here, but the component counts
// are written out there, so a changed array size must be changed in both.
struct GpuVertex {
  float position[3];
  float normal[3];
  float color[4];
};

void FillVertices(const std::vector<MeshVertex>& in, std::vector<GpuVertex>* out) {
  out->resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const MeshVertex& v = in[i];
    (*out)[i] = {{v.position.x, v.position.y, v.position.z},
                 {v.normal.x, v.normal.y, v.normal.z},
                 {v.color.r, v.color.g, v.color.b, v.color.a}};
  }
}

// A mesh on the GPU. Meshes with blend shapes keep their CPU data so that

void SetupMeshVao(GpuMesh& m) {
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  // Each attribute pointer below captures the buffer bound here, and the index binding is stored
  // in the VAO itself, so both buffers must be generated before this runs.
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, color)));
  glBindVertexArray(0);
}

}  // namespace

GpuMesh::~GpuMesh() {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  // A morphed copy borrows its base's index buffer; deleting it here would take the indices from
  // the base and everything else that draws it.
  if (ibo && ownsIndices) glDeleteBuffers(1, &ibo);
}

// Replaces the whole vertex store of an already generated vbo. The VAO refers to the buffer by
// name, so it needs no new setup. The version goes into each item's look and shape hashes, which
// is how a morph made in place, under an unchanged mesh pointer, gets redrawn.
void GpuMesh::Upload(const std::vector<MeshVertex>& vertices, GLenum usage) {
  ++version;
  std::vector<GpuVertex> gpu;
  FillVertices(vertices, &gpu);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gpu.size() * sizeof(GpuVertex)), gpu.data(), usage);
}

std::shared_ptr<GpuMesh> UploadMesh(const MeshData& data) {
  auto m = std::make_shared<GpuMesh>();
  m->boundsMin = data.boundsMin;
  m->boundsMax = data.boundsMax;
  m->indexCount = GLsizei(data.indices.size());
  glBindVertexArray(0);  // the index binding below must not land in some other mesh's VAO
  glGenBuffers(1, &m->vbo);
  glGenBuffers(1, &m->ibo);
  m->Upload(data.vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  SetupMeshVao(*m);
  // A null `data` is how MeshFor tells that a mesh cannot be morphed.
  if (!data.blendShapes.empty()) m->data = std::make_shared<MeshData>(data);
  return m;
}

// A morphable copy sharing the base mesh's indices.
std::unique_ptr<GpuMesh> MakeMorphCopy(const GpuMesh& base) {
  // The base must have kept its CPU data, which is read below without a check. The bounds are
  // copied from it and are not recomputed when weights change.
  auto m = std::make_unique<GpuMesh>();
  m->boundsMin = base.boundsMin;
  m->boundsMax = base.boundsMax;
  m->indexCount = base.indexCount;
  m->ibo = base.ibo;
  m->ownsIndices = false;
  m->data = base.data;
  glGenBuffers(1, &m->vbo);
  m->Upload(base.data->vertices, GL_DYNAMIC_DRAW);
  SetupMeshVao(*m);
  return m;
}

// Transforms all eight corners, since under a rotation any of them can become the extreme one: a
// box from -1 to 1 turned 45 degrees about y reaches about 1.41 in x. The result encloses the
// turned box, so it can be looser than the mesh itself.
void WorldBounds(const GpuMesh& m, const Mat4& model, Vec3* lo, Vec3* hi) {
  *lo = Vec3(1e30f);
  *hi = Vec3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{(i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                 (i & 4) ? m.boundsMax.z : m.boundsMin.z};
    const Vec3 w{model * Vec4(c, 1.f)};
    *lo = glm::min(*lo, w);
    *hi = glm::max(*hi, w);
  }
}

// Reads the material floats the item's kind draws by. False: nothing to draw.
bool GLRenderer::KindParams(const Material& mat, const GpuMesh& mesh, DrawItem& item) const {
  const MaterialKind& kind = *item.material;
  if (kind.blended) item.transparent = true, item.caster = false;
  if (!kind.castsShadows) item.caster = false;
  if (!kind.params) return true;
  MaterialDraw draw;
  draw.model = item.model;
  draw.boundsMin = mesh.boundsMin;
  draw.boundsMax = mesh.boundsMax;
  WorldBounds(mesh, item.model, &draw.worldMin, &draw.worldMax);
  MaterialParams out;
  if (!kind.params(mat, draw, out)) return false;
  item.params = out.params;
  item.params2 = out.params2;
  item.flatten = out.flatten;
  item.animated = out.animated;
  return true;
}

// The one upload of a description, made at its first use.
std::shared_ptr<GpuMesh> GLRenderer::SharedUpload(const Component& c, const SharedJson& description) {
  const auto [first, last] = shared_.equal_range(description.hash());
  for (auto it = first; it != last; ++it)
    if (it->second.description == description) return it->second.mesh;
  MeshData data;
  std::string err;
  std::shared_ptr<GpuMesh> uploaded;
  if (GenerateMesh(description, &data, &err, baked_))
    uploaded = UploadMesh(data);
  else
    LogError("mesh of '" + c.object().Path() + "': " + err + " (not drawn)");
  shared_.emplace(description.hash(), SharedMesh{description, uploaded});
  return uploaded;
}

// The component's mesh, regenerated only when its description changes;
// equal descriptions share one upload. Skinned meshes with non-zero weights
// get a morphed copy of their own.
GpuMesh* GLRenderer::MeshFor(const Component& c, const SharedJson& description,
                             const std::vector<float>* weights) {
  MeshSlot& slot = slots_[SlotKey(c.id())];
  slot.lastSeen = frame_;
  const bool same = slot.set && slot.description == description;
  slot.description = description;  // shared: the next frame compares pointers
  if (!same) {
    slot.set = true;
    slot.morphed.reset();
    slot.mesh.reset();
    if (description.is_null()) return nullptr;
    slot.mesh = SharedUpload(c, description);
  }
  GpuMesh* base = slot.mesh.get();
  if (!base || !weights || !base->data) return base;
  const bool anyWeight = std::any_of(weights->begin(), weights->end(), [](float w) { return w != 0.f; });
  if (!anyWeight && !slot.morphed) return base;
  if (!slot.morphed) slot.morphed = MakeMorphCopy(*base);
  if (slot.weights != *weights) {
    slot.weights = *weights;
    std::vector<MeshVertex> morphed;
    ApplyBlendShapes(*base->data, *weights, &morphed);
    slot.morphed->Upload(morphed, GL_DYNAMIC_DRAW);
  }
  return slot.morphed.get();
}

void GLRenderer::AddItem(const Component& c, const SharedJson& meshDesc, const Material& mat,
                         const std::vector<float>* weights, bool castShadows, const Vec3& cameraPos,
                         const Mat4& drawn, const Color& glow) {
  const GpuMesh* mesh = MeshFor(c, meshDesc, weights);
  if (!mesh || mesh->indexCount == 0) return;
  DrawItem item;
  item.key = SlotKey(c.id());
  item.mesh = mesh;
  item.caster = castShadows;
  item.model = drawn * c.object().transform().localToWorld();
  item.glow = Vec4(glow.r, glow.g, glow.b, glow.a);
  item.color = mat.color;
  item.kind = KindOf(mat.shader, c.object());
  item.material = &kinds_[size_t(item.kind)];
  if (!KindParams(mat, *mesh, item)) return;
  if (item.color.a < 0.999f) item.transparent = true;
  if (item.color.a < 0.5f) item.caster = false;
  const Vec3 centre{item.model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1.f)};
  item.depth = glm::length(centre - cameraPos);
  WorldBounds(*mesh, item.model, &item.lo, &item.hi);
  items_.push_back(item);
}

void GLRenderer::GatherObject(const Object& o, const Vec3& cameraPos, const Mat4& drawnAbove,
                              const Color& glowAbove) {
  // An inactive object hides its whole subtree, while a disabled component below is skipped alone.
  if (!o.activeSelf()) return;
  Mat4 drawn = drawnAbove;
  Color glow = glowAbove;
  if (const Presentation* p = o.Get<Presentation>(); p && p->enabled()) {
    if (!p->Identity()) drawn = drawnAbove * p->Matrix();
    // A glow replaces the one from above instead of mixing with it: under a parent at strength
    // 0.5, a child at 0.2 glows at 0.2 with its descendants, and a child at 0 keeps 0.5.
    if (p->glow.a > 0.f) glow = p->glow;
  }
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
      AddItem(*r, r->mesh, r->material, nullptr, r->castShadows, cameraPos, drawn, glow);
    else if (auto* s = dynamic_cast<const SkinnedMesh*>(c.get()))
      AddItem(*s, s->mesh, s->material, &s->weights, s->castShadows, cameraPos, drawn, glow);
  }
  for (const Object* child : o.children()) GatherObject(*child, cameraPos, drawn, glow);
}

// While the 3D is hidden, the meshes and programs its first picture needs
// are made ahead, within a few milliseconds a frame, so that neither the
// reveal nor the hiding panel's own animation waits for all of them at once.
// The programs are only started: a driver that builds in the background has
// them ready by the reveal. The first picture is drawn before any of it.
bool GLRenderer::Warm(World& world) {
  if (framesDrawn_ == 0) return false;
  StartScenePrograms();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kWarmMicroseconds);
  // The icons first: the panels after the loading panel show them.
  while (sprites_.built() && std::chrono::steady_clock::now() < deadline && sprites_.RasteriseNext()) {
  }
  NoteSpriteChanges();
  bool made = sprites_.complete() || !sprites_.built();
  for (const Object* root : world.roots()) made = WarmObject(*root, deadline) && made;
  NoteFontChanges();
  made = FinishWarmPrograms(deadline) && made;
  // What was started goes to the driver now: a frame that draws nothing
  // might otherwise keep it queued until the reveal asks how it went.
  glFlush();
  return made && std::chrono::steady_clock::now() < deadline;
}

// One program started ahead is waited for a frame, once the driver has had
// a few frames for it, before anything heavy is drawn: the reveal then asks
// the driver nothing (in a browser, a question waits for all that was drawn
// before it). True when none is left to wait for.
bool GLRenderer::FinishWarmPrograms(std::chrono::steady_clock::time_point deadline) {
  const auto waiting = [](const Program& p) { return p.started() && !p.finished(); };
  const auto due = [&](const Program& p) { return waiting(p) && frame_ >= p.startedFrame + kWarmProgramFrames; };
  bool left = scenePrograms_ != ProgramsState::Built && scenePrograms_ != ProgramsState::Failed;
  for (const auto& p : meshPrograms_) left = left || (p && waiting(*p));
  if (!left) return true;
  if (std::chrono::steady_clock::now() >= deadline) return false;
  if (scenePrograms_ == ProgramsState::Started && due(shadowProgram_)) {
    ScenePrograms();
    return false;
  }
  for (size_t kind = 0; kind < meshPrograms_.size(); ++kind)
    if (meshPrograms_[kind] && due(*meshPrograms_[kind])) {
      MeshProgram(int(kind));
      return false;
    }
  return false;
}

// Once the time is up the walk only marks what was made as still in use
// (the rest waits for the next frame).
bool GLRenderer::WarmObject(const Object& o, std::chrono::steady_clock::time_point deadline) {
  if (!o.activeSelf()) return true;
  bool made = true;
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    // The badges' glyphs too: the world's canvases are laid out only once
    // the 3D shows.
    if (auto* text = dynamic_cast<const Text*>(c.get())) {
      if (std::chrono::steady_clock::now() < deadline) font_.Prepare(text->text);
      continue;
    }
    const SharedJson* mesh = nullptr;
    const Material* mat = nullptr;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
      mesh = &r->mesh, mat = &r->material;
    else if (auto* k = dynamic_cast<const SkinnedMesh*>(c.get()))
      mesh = &k->mesh, mat = &k->material;
    if (!mesh) continue;
    const auto slot = slots_.find(SlotKey(c->id()));
    if (slot != slots_.end() && slot->second.set && slot->second.description == *mesh) {
      slot->second.lastSeen = frame_;
      continue;
    }
    made = false;
    if (std::chrono::steady_clock::now() >= deadline) continue;
    MeshFor(*c, *mesh, nullptr);
    StartMeshProgram(KindOf(mat->shader, o));
  }
  for (const Object* child : o.children()) made = WarmObject(*child, deadline) && made;
  return made;
}

void GLRenderer::Gather(World& world, const Vec3& cameraPos) {
  items_.clear();
  for (const Object* root : world.roots())
    GatherObject(*root, cameraPos, Mat4(1.f), Color(1.f, 1.f, 1.f, 0.f));
  // Opaque near to far, so hidden pixels fail the depth test before shading
  // (the fill rate is what software GL runs short of); liquids, which discard,
  // after the solids they sit in; transparent far to near.
  std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) return a.depth > b.depth;
    const bool la = a.material->afterSolids, lb = b.material->afterSolids;
    if (la != lb) return lb;
    return a.depth < b.depth;
  });
}

}  // namespace tare::render
