// The game's material kinds, drawn: each follows the material floats it
// names (DataManager's material table).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Render.h"
#include "game/Game.h"
#include "tests/support/Picture.h"

namespace tare {
namespace {

using nlohmann::json;
using test::Picture;

bool Bluish(glm::ivec3 c) {
  return c.b > 90 && c.b > c.r + 40 && c.b > c.g + 10;
}

// A small world with a camera at (0, 0, -5) looking along +Z, a light, and a
// renderer that has the game's materials.
class GameMaterialImages : public ::testing::Test {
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
    std::string error;
    renderer_ = CreateGLRenderer(GLRendererOptions{}, &error);
    ASSERT_TRUE(renderer_) << error;
    AddGameMaterials(*renderer_);
    world_.SetRenderer(renderer_.get());
  }
  void TearDown() override {
    world_.SetRenderer(nullptr);
    renderer_.reset();
  }
  MeshRenderer& AddMesh(const std::string& name, const char* mesh, Color color) {
    auto& r = world_.CreateObject(name).Add<MeshRenderer>();
    r.mesh = json::parse(mesh);
    r.material.color = color;
    return r;
  }
  Picture Shoot() {
    world_.Frame(0.01);
    return test::CapturePicture(*renderer_, "materials");
  }
  static HeadlessGLContext* context_;
  static std::string* skipReason_;
  World world_;
  std::unique_ptr<Renderer> renderer_;
};
HeadlessGLContext* GameMaterialImages::context_ = nullptr;
std::string* GameMaterialImages::skipReason_ = nullptr;

TEST_F(GameMaterialImages, TheLiquidLevelFollowsItsMaterialFloat) {
  MeshRenderer& liquid =
      AddMesh("Water", R"({"shape":"cylinder","radius":0.8,"height":2.5})", Color(0.2f, 0.4f, 0.95f, 1.f));
  liquid.material.shader = "liquid";
  auto blueRows = [&](float level, int* topRow) {
    liquid.material.SetFloat("_liquid_high", level);
    const Picture p = Shoot();
    *topRow = p.h;
    for (int y = 0; y < p.h; ++y)
      if (Bluish(p.At(80, y))) {
        *topRow = y;
        break;
      }
    return p.Count(Bluish);
  };
  int topEmpty = 0, topLow = 0, topHigh = 0;
  EXPECT_EQ(blueRows(0.f, &topEmpty), 0);
  const int low = blueRows(0.25f, &topLow);
  const int high = blueRows(0.75f, &topHigh);
  EXPECT_GT(low, 200);
  EXPECT_GT(high, 2 * low);
  EXPECT_LT(topHigh, topLow - 20);  // the surface stands higher in the picture
  // A wobble tilts the surface: the picture changes, the amount of liquid barely.
  liquid.material.SetFloat("_WobbleX", 0.4f);
  int topTilted = 0;
  const int tilted = blueRows(0.75f, &topTilted);
  EXPECT_NE(tilted, high);
  EXPECT_NEAR(double(tilted), double(high), 0.25 * high);
}

// Each effect shader reads its named float: a table of (shader, float, a, b)
// with the expected change between the pictures at a and at b.
TEST_F(GameMaterialImages, EffectShadersReadTheirMaterialFloats) {
  enum class Expect { AppearsAtB, GoneAtB, DarkerAtB, DiffersAtB };
  struct Case {
    const char* shader;
    const char* property;
    float a, b;
    Expect expect;
  };
  const Case cases[] = {
      {"puddle", "_is_wet", 0.f, 1.f, Expect::AppearsAtB},
      {"stream", "_high", 0.f, 2.f, Expect::AppearsAtB},
      {"sponge", "_Humidity", 0.f, 1.f, Expect::DarkerAtB},
      {"wood", "_is_burnning", 0.f, 1.f, Expect::DarkerAtB},
      {"ice", "_freeze_to_liquid", 0.f, 1.f, Expect::DiffersAtB},
      // A melted sheet is a puddle: wiped dry, it is gone.
      {"ice", "_is_wet", 1.f, 0.f, Expect::GoneAtB},
  };
  MeshRenderer& r = AddMesh("Thing", R"({"shape":"box","size":[1.5,1.5,1.5]})", Color(0.9f, 0.8f, 0.6f, 1.f));
  r.object().transform().SetLocalEulerAngles({-30, 30, 0});
  const Picture empty = [&] {
    r.SetEnabled(false);
    Picture p = Shoot();
    r.SetEnabled(true);
    return p;
  }();
  auto luminance = [](const Picture& p) {
    double sum = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) sum += p.At(x, y).r + p.At(x, y).g + p.At(x, y).b;
    return sum;
  };
  for (const Case& c : cases) {
    r.material.shader = c.shader;
    r.material.floats.clear();
    r.material.SetFloat(c.property, c.a);
    const Picture pa = Shoot();
    r.material.SetFloat(c.property, c.b);
    const Picture pb = Shoot();
    EXPECT_NE(pa.rgba, pb.rgba) << c.shader;
    if (c.expect == Expect::AppearsAtB) {
      EXPECT_EQ(pa.rgba, empty.rgba) << c.shader << " shows at " << c.property << " = " << c.a;
    } else if (c.expect == Expect::GoneAtB) {
      EXPECT_EQ(pb.rgba, empty.rgba) << c.shader << " shows at " << c.property << " = " << c.b;
    } else if (c.expect == Expect::DarkerAtB) {
      EXPECT_LT(luminance(pb), luminance(pa) - 1000.0) << c.shader;
    }
  }
}

}  // namespace
}  // namespace tare
