// The renderer's frame: frames whose picture would not change are not drawn,
// the 3D at a resolution scale, the overlay folded into the scaled-up 3D,
// and how the scale follows frame times. Pictures through an EGL surfaceless
// context (skipped where none can be made).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include <unistd.h>

#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "tests/support/Picture.h"


namespace tare {
namespace {

using nlohmann::json;
using render::ResolutionScale;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Object& UiElement(World& w, Object& parent, const std::string& name, Vec2 pos, Vec2 size) {
  Object& o = w.CreateObject(name, &parent);
  auto& rt = o.Add<RectTransform>();
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return o;
}

// A full-screen image (stretched over its canvas).
Image& Overlay(World& w, Object& canvas, Color color) {
  Object& o = w.CreateObject("Overlay", &canvas);
  auto& rt = o.Add<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  auto& image = o.Add<Image>();
  image.sprite = "white";
  image.color = color;
  return image;
}

// ---------------------------------------------------------------- the scale without a GPU

TEST(ResolutionScaleTest, StartsFromThePixelCountWithinItsBounds) {
  const struct {
    int w, h;
    float scale;
  } cases[] = {{540, 960, 1.f}, {720, 1280, 0.8f}, {1080, 1920, 0.5f}, {2160, 3840, 0.5f}, {100, 100, 1.f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ResolutionScale::ForPixels(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(ResolutionScaleTest, StepsDownWhenSlowUpWhenFastAndHoldsAfterADrop) {
  ResolutionScale s;
  s.Reset(0.8f);
  auto feed = [&](int frames, double seconds) {
    for (int i = 0; i < frames; ++i) s.Update(seconds);
    return s.value();
  };
  EXPECT_FLOAT_EQ(feed(ResolutionScale::kWindow, 1.0 / 60.0), 0.8f);  // on time: stays
  EXPECT_FLOAT_EQ(feed(ResolutionScale::kWindow, 1.0 / 30.0), 0.7f);  // slow: a step down
  EXPECT_FLOAT_EQ(feed(ResolutionScale::kWindow, 0.010), 0.7f);       // fast, but held after the drop
  EXPECT_FLOAT_EQ(feed(900, 0.010), 1.f);                             // then up in small steps to the top
  EXPECT_FLOAT_EQ(feed(ResolutionScale::kWindow * 20, 0.5), 1.f);  // stalls and idle waits count for nothing
  EXPECT_FLOAT_EQ(feed(ResolutionScale::kWindow * 20, 0.05), ResolutionScale::kMin);  // never below the floor
}

// The drawing buffer's density: within budget at the start, down a step
// only once the 3D is at its coarsest and frames are slow, up while they keep
// pace and no drop is fresh, longer waits after a rise that did not hold.
TEST(PixelDensityTest, StartsWithinItsBudgetAndStepsByTheFrameTimes) {
  const struct {
    float ratio;
    double w, h;
    float start, lowest;
  } starts[] = {{2.f, 360, 640, 2.f, 1.f}, {3.f, 390, 844, 2.f, 1.5f}, {1.f, 1080, 1920, 1.f, 1.f},
                {3.f, 200, 300, 3.f, 1.5f}, {0.5f, 360, 640, 1.f, 1.f}};
  for (const auto& c : starts) {
    PixelDensity d;
    d.Reset(c.ratio, c.w, c.h);
    EXPECT_FLOAT_EQ(d.value(), c.start) << c.ratio << " at " << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(d.lowest(), c.lowest);
  }
  PixelDensity d;
  d.Reset(3.f, 390, 844);
  const float coarsest = PixelDensity::kCoarsestScene;
  auto feed = [&](int frames, double seconds, float scene) {
    for (int i = 0; i < frames; ++i) d.Update(seconds, scene);
    return d.value();
  };
  const int w = PixelDensity::kWindow;
  EXPECT_FLOAT_EQ(feed(w, 1.0 / 30.0, 0.7f), 2.f) << "the 3D steps down first";
  EXPECT_FLOAT_EQ(feed(w, 1.0 / 30.0, coarsest), 1.75f) << "then the density";
  EXPECT_FLOAT_EQ(feed(w * 10, 1.0 / 60.0, coarsest), 1.75f) << "held after the drop";
  EXPECT_FLOAT_EQ(feed(w * 6, 1.0 / 60.0, 1.f), 2.f) << "keeping pace: a step up, one a second";
  EXPECT_FLOAT_EQ(feed(w, 1.0 / 30.0, coarsest), 1.75f) << "a drop right after the rise";
  EXPECT_FLOAT_EQ(feed(w * 25, 1.0 / 60.0, coarsest), 1.75f) << "now held twice as long";
  EXPECT_FLOAT_EQ(feed(w * 4, 1.0 / 60.0, coarsest), 1.75f);
  EXPECT_FLOAT_EQ(feed(w * 30, 1.0 / 60.0, coarsest), 3.f) << "then up to the device's ratio";
  EXPECT_FLOAT_EQ(feed(w * 20, 0.5, coarsest), 3.f) << "stalls and idle waits count for nothing";
  EXPECT_FLOAT_EQ(feed(w * 20, 1.0 / 20.0, coarsest), 1.5f) << "never below half the device's ratio";
}

TEST(UiTintFold, OnlyLeadingFullScreenPlainRectsFold) {
  World w;
  w.screen() = Screen{540, 960};
  Object& ui = w.CreateObject("UI");
  ui.Add<Canvas>();
  Overlay(w, ui, Color(0, 0, 0, 0.5f));
  Overlay(w, ui, Color(1, 1, 1, 0.5f));
  UiElement(w, ui, "Button", {0, 0}, {200, 100}).Add<Image>().sprite = "button";
  Overlay(w, ui, Color(0, 0, 0, 0.5f));  // after the button: it dims the button too, so it stays a draw
  render::SpriteAtlas shapes;      // the shader's own shapes, no icons
  auto batches = render::CollectUi(w, {&shapes, nullptr, Vec3(0.f), nullptr});
  const render::UiTint tint = render::FoldLeadingScreenTint(batches, 540, 960);
  // Black at half, then white at half: x * 0.25 + 0.5.
  EXPECT_FLOAT_EQ(tint.mul, 0.25f);
  EXPECT_FLOAT_EQ(tint.add.r, 0.5f);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].vertices.size(), 12u);

  // A rect that misses part of the screen, or a shaped sprite, is drawn as it is.
  for (const char* sprite : {"white", "rounded"}) {
    World v;
    v.screen() = Screen{540, 960};
    Object& canvas = v.CreateObject("UI");
    canvas.Add<Canvas>();
    Image& image = Overlay(v, canvas, Color(0, 0, 0, 0.5f));
    image.sprite = sprite;
    if (std::string(sprite) == "white") image.object().Get<RectTransform>()->sizeDelta = {-10, 0};
    auto only = render::CollectUi(v, {&shapes, nullptr, Vec3(0.f), nullptr});
    EXPECT_EQ(render::FoldLeadingScreenTint(only, 540, 960), render::UiTint{}) << sprite;
    EXPECT_EQ(only.at(0).vertices.size(), 6u) << sprite;
  }
}

// ---------------------------------------------------------------- pictures (EGL)

using test::Picture;

bool Reddish(glm::ivec3 c) {
  return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
}

class FramePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    context_ = HeadlessGLContext::Create(&error).release();
    if (!context_) skipReason_ = new std::string("no EGL context: " + error);
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    if (!context_) GTEST_SKIP() << *skipReason_;
    ASSERT_TRUE(context_->MakeCurrent());
    world_.screen() = Screen{160, 240};
    Object& cam = world_.CreateObject("Camera");
    cam.transform().SetLocalPosition({0, 0, -5});
    cam.Add<Camera>().background = Color(0.2f, 0.6f, 0.2f, 1.f);
    world_.CreateObject("Light").Add<Light>().object().transform().SetLocalEulerAngles({50, 20, 0});
    box_ = &world_.CreateObject("Box");
    box_->transform().SetLocalPosition({0, 1, 0});
    auto& r = box_->Add<MeshRenderer>();
    r.mesh = json::parse(R"({"shape":"box","size":[1,1,1]})");
    r.material.color = Color(0.9f, 0.1f, 0.1f, 1.f);
    ui_ = &world_.CreateObject("UI");
    ui_->Add<Canvas>();
  }
  void TearDown() override {
    world_.SetRenderer(nullptr);
    renderer_.reset();
  }
  void Use(float scale) {
    GLRendererOptions options;
    options.fontPath = kFont;
    options.resolutionScale = scale;
    std::string error;
    renderer_ = CreateGLRenderer(options, &error);
    ASSERT_TRUE(renderer_) << error;
    world_.SetRenderer(renderer_.get());
  }
  Picture Shoot() {
    world_.Frame(0.01);
    return Read(*renderer_);
  }
  Picture Read(Renderer& renderer) { return test::CapturePicture(renderer, "frame"); }
  static HeadlessGLContext* context_;
  static std::string* skipReason_;
  World world_;
  Object* box_ = nullptr;
  Object* ui_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};
HeadlessGLContext* FramePictures::context_ = nullptr;
std::string* FramePictures::skipReason_ = nullptr;

TEST_F(FramePictures, AStillSceneIsDrawnOnceAndEveryChangeDrawsAgain) {
  Use(1.f);
  auto& label = UiElement(world_, *ui_, "Label", {0, 0}, {400, 100}).Add<Text>();
  label.text = "A";
  auto& effect = world_.CreateObject("Smoke").Add<ParticleEffect>();
  effect.style = json::parse(R"({"kind":"smoke","count":1000})");
  for (int i = 0; i < 5; ++i) world_.Frame(0.01);
  EXPECT_EQ(renderer_->framesDrawn(), 1u);
  EXPECT_FALSE(renderer_->drewLastFrame());

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a moved object",
       [&] {
         box_->transform().SetLocalPosition({0.1f, 1, 0});
       }},
      {"a material colour",
       [&] { box_->Get<MeshRenderer>()->material.color = Color(0.8f, 0.1f, 0.1f, 1.f); }},
      {"a shader", [&] { box_->Get<MeshRenderer>()->material.shader = "unlit"; }},
      {"a mesh", [&] { box_->Get<MeshRenderer>()->mesh = json::parse(R"({"shape":"sphere"})"); }},
      {"a text", [&] { label.text = "B"; }},
      {"the screen size",
       [&] {
         world_.screen() = Screen{200, 240};
       }},
      {"an invalidated picture", [&] { renderer_->Invalidate(); }},
  };
  for (const auto& [what, change] : changes) {
    const uint64_t before = renderer_->framesDrawn();
    change();
    world_.Frame(0.01);
    world_.Frame(0.01);
    EXPECT_EQ(renderer_->framesDrawn(), before + 1) << what;
  }
  // Live particles move every frame.
  effect.Play();
  const uint64_t before = renderer_->framesDrawn();
  for (int i = 0; i < 5; ++i) world_.Frame(0.01);
  EXPECT_EQ(renderer_->framesDrawn(), before + 5);
  EXPECT_TRUE(renderer_->drewLastFrame());
  // A capture always draws what is there now.
  effect.Stop();
  effect.object().SetActive(false);
  for (int i = 0; i < 3; ++i) world_.Frame(0.01);
  EXPECT_GT(Shoot().Count(Reddish), 300);
}

// The 3D at half the resolution is the same picture, less sharp; the screen
// UI is still drawn at full resolution.
TEST_F(FramePictures, HalfScaleKeepsThePictureButItsSharpness) {
  Use(1.f);
  const Picture full = Shoot();
  Use(0.5f);
  auto& label = UiElement(world_, *ui_, "Label", {0, -600}, {800, 300}).Add<Text>();
  label.text = "HI";
  label.fontSize = 200;
  const Picture half = Shoot();
  EXPECT_FLOAT_EQ(renderer_->resolutionScale(), 0.5f);
  ASSERT_EQ(half.w, full.w);
  ASSERT_EQ(half.h, full.h);
  EXPECT_EQ(half.At(80, 180), glm::ivec3(51, 153, 51));
  EXPECT_TRUE(Reddish(half.At(80, 80)));
  EXPECT_NEAR(half.Count(Reddish), full.Count(Reddish), full.Count(Reddish) / 20);
  // Full-resolution text: pure white pixels inside its strokes, not only blurred grey.
  auto white = [](glm::ivec3 c) { return c.r > 250 && c.g > 250 && c.b > 250; };
  EXPECT_GT(half.Count(white), 100);
}

// Icons, the font and the glyphs of the world's texts made ahead on another
// thread (as the desktop does while its window opens) draw the same picture
// as a renderer that makes its own;
// they go to one renderer only, and only for their font.
TEST_F(FramePictures, UiMadeAheadDrawsTheSamePicture) {
  UiElement(world_, *ui_, "Icon", {0, 300}, {300, 300}).Add<Image>().sprite = "icon_back";
  auto& label = UiElement(world_, *ui_, "Label", {0, -500}, {800, 300}).Add<Text>();
  label.text = "Tare 42";
  label.fontSize = 150;
  Use(1.f);
  const Picture own = Shoot();
  auto prepared = [&](const std::string& font) {
    std::thread ahead([this, font] { PrepareUiAssets(font, &world_); });
    ahead.join();
    Use(1.f);
    return Shoot();
  };
  const Picture otherFont = prepared("/nonexistent/other.ttf");  // not taken: this renderer's font differs
  const Picture made = prepared(kFont);
  Use(1.f);  // nothing is left for this one: it makes its own again
  const Picture again = Shoot();
  for (const auto& [what, p] :
       {std::pair{"another font's", &otherFont}, {"made ahead", &made}, {"made again", &again}}) {
    ASSERT_EQ(p->rgba.size(), own.rgba.size()) << what;
    int differ = 0;
    for (size_t i = 0; i < own.rgba.size(); ++i) differ += p->rgba[i] != own.rgba[i];
    EXPECT_EQ(differ, 0) << what;
  }
  auto white = [](glm::ivec3 c) { return c.r > 250 && c.g > 250 && c.b > 250; };
  EXPECT_GT(made.Count(white), 100);  // the label and the icon were drawn
}

TEST_F(FramePictures, TheFoldedOverlayDimsTheSceneAsABlendWould) {
  Use(1.f);
  Overlay(world_, *ui_, Color(0, 0, 0, 0.5f));
  const Picture dim = Shoot();
  const glm::ivec3 bg = dim.At(80, 200);
  EXPECT_NEAR(bg.r, 51 / 2, 1);
  EXPECT_NEAR(bg.g, 153 / 2, 1);
  EXPECT_NEAR(bg.b, 51 / 2, 1);
  // The tint is laid on where the kept 3D is copied out: a fading overlay
  // over the kept picture gives what a new renderer draws from nothing.
  for (const float alpha : {0.3f, 0.f, 0.7f}) {
    ui_->children().front()->Get<Image>()->color = Color(0.1f, 0.f, 0.2f, alpha);
    const Picture kept = Shoot();
    Use(1.f);
    EXPECT_EQ(Shoot().rgba, kept.rgba) << "overlay alpha " << alpha;
  }
  // Opaque: nothing of the 3D shows, only the overlay's colour.
  ui_->children().front()->Get<Image>()->color = Color(0.2f, 0.4f, 0.6f, 1.f);
  const Picture covered = Shoot();
  EXPECT_EQ(covered.At(80, 80), glm::ivec3(51, 102, 153));
  EXPECT_EQ(covered.Count(Reddish), 0);
}

// Only what changed is drawn again; the picture is still exactly the one a
// new renderer draws from nothing, frame after frame: a caster moving over a
// table and its shadow, an effect, a world-space label, a material.
TEST_F(FramePictures, RedrawingOnlyWhatChangedGivesTheWholePicture) {
  Use(1.f);
  world_.screen() = Screen{180, 320};
  Object& table = world_.CreateObject("Table");
  table.transform().SetLocalPosition({0, -1, 0});
  auto& top = table.Add<MeshRenderer>();
  top.mesh = json::parse(R"({"shape":"box","size":[6,0.2,6]})");
  top.material.color = Color(0.7f, 0.5f, 0.3f, 1.f);
  top.castShadows = false;
  box_->transform().SetLocalScale(Vec3(0.5f));
  auto& effect = world_.CreateObject("Sparks").Add<ParticleEffect>();
  effect.style = json::parse(R"({"kind":"smoke","count":300,"size":0.3,"colors":[[1,1,0,1]]})");
  effect.object().transform().SetLocalPosition({1, -0.5f, 0});
  Object& badge = world_.CreateObject("Badge", box_);
  badge.transform().SetLocalPosition({0, 1.5f, 0});
  auto& canvas = badge.Add<Canvas>();
  canvas.worldSpace = true;
  canvas.worldUnitsPerPixel = 0.01f;
  badge.Add<RectTransform>().sizeDelta = {120, 60};
  UiElement(world_, badge, "Back", {0, 0}, {120, 60}).Add<Image>().sprite = "badge";

  GLRendererOptions fresh;
  fresh.fontPath = kFont;
  auto expectWhole = [&](const Picture& kept, const std::string& when) {
    std::string error;
    std::unique_ptr<Renderer> whole = CreateGLRenderer(fresh, &error);
    ASSERT_TRUE(whole) << error;
    whole->Draw(world_);
    const Picture full = Read(*whole);
    ASSERT_EQ(full.rgba.size(), kept.rgba.size());
    int differ = 0;
    for (size_t i = 0; i < full.rgba.size(); ++i) differ += full.rgba[i] != kept.rgba[i];
    EXPECT_EQ(differ, 0) << when;
  };
  for (int frame = 0; frame < 12; ++frame) {
    const float t = float(frame) * 0.3f;
    box_->transform().SetLocalPosition({1.5f * std::cos(t), 0.2f + 0.3f * std::sin(t), 1.5f * std::sin(t)});
    if (frame == 3) effect.Play();
    if (frame == 6) top.material.color = Color(0.6f, 0.6f, 0.3f, 1.f);
    if (frame == 9) effect.object().SetActive(false);
    const Picture kept = Shoot();
    // A new renderer has no particles of its own: compare while none live.
    if (frame < 3 || frame >= 9) expectWhole(kept, "frame " + std::to_string(frame));
  }
  // The box comes to rest (its shadow joins the casters at rest), then moves
  // again.
  for (int i = 0; i < 40; ++i) world_.Frame(0.01);
  box_->transform().SetLocalPosition({0, 0.5f, -1});
  expectWhole(Shoot(), "after a rest");
  // At rest again, the caster glows (eased in) and changes colour, which
  // leave its shadow as it is; then it moves while glowing.
  for (int i = 0; i < 40; ++i) world_.Frame(0.01);
  auto& look = box_->Add<Presentation>();
  for (const float strength : {0.2f, 0.6f, 1.f}) {
    look.glow = Color(0.3f, 0.6f, 1.f, strength);
    expectWhole(Shoot(), "glowing at " + std::to_string(strength));
  }
  box_->Get<MeshRenderer>()->material.color = Color(0.2f, 0.8f, 0.2f, 1.f);
  expectWhole(Shoot(), "a new colour at rest");
  box_->transform().SetLocalPosition({0.5f, 0.5f, -1});
  expectWhole(Shoot(), "moved while glowing");

  // Under an opaque overlay (a loading panel) the hidden 3D is drawn ahead a
  // piece a frame into the kept picture; whatever moves while it is drawn or
  // after, the revealed picture is the whole one.
  look.glow.a = 0.f;
  Image& cover = Overlay(world_, *ui_, Color(1, 1, 1, 1));
  const struct {
    const char* what;
    int still, moving;  // frames under the cover: still, then with the box moving
  } covers[] = {{"still under the cover", 60, 0}, {"moving as it is drawn", 0, 60}, {"moved after", 50, 2}};
  for (const auto& c : covers) {
    cover.object().SetActive(true);
    for (int i = 0; i < c.still + c.moving; ++i) {
      if (i >= c.still) box_->transform().SetLocalPosition({0.02f * float(i % 30), 0.5f, -1});
      world_.Frame(0.01);
    }
    const Picture covered = Shoot();  // the cover alone, warm draws and all
    EXPECT_EQ(covered.Count([&](glm::ivec3 p) { return p != covered.At(0, 0); }), 0) << c.what;
    EXPECT_EQ(covered.At(0, covered.h - 1), glm::ivec3(255)) << c.what;
    cover.object().SetActive(false);
    expectWhole(Shoot(), std::string("revealed, ") + c.what);
  }
}

}  // namespace
}  // namespace tare
