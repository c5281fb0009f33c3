/*
 * Checks where UI rectangles land on screen, what mesh an image builds and which button a pointer
 * reaches. Layout values measure y upwards from the bottom, while screen rectangles measure it
 * downwards from the top, so expected y values are flipped against the screen height. UITest
 * supplies a world with a canvas; ButtonTest adds UIInput and buttons that log their names when
 * clicked. Pointer events are only queued at first and take effect when the world steps, whereas
 * rectangles can be read straight after a change.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

namespace tare {
namespace {

using test::Step;

// The cases fill this by position, so reordering the fields would silently change every layout.
struct Layout {
  Vec2 anchorMin, anchorMax, pivot, position, size;
};

RectTransform& AddRect(Object& o, const Layout& l) {
  auto& rt = o.Add<RectTransform>();
  rt.anchorMin = l.anchorMin;
  rt.anchorMax = l.anchorMax;
  rt.pivot = l.pivot;
  rt.anchoredPosition = l.position;
  rt.sizeDelta = l.size;
  return rt;
}

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.w, want.w, 1e-3f);
  EXPECT_NEAR(got.h, want.h, 1e-3f);
}

const Layout kCentered{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}};

class UITest : public ::testing::Test {
 protected:
  // canvas_ refers to an object made in world_, so world_ has to be declared, and thus built,
  // before it.
  UITest() : canvas_(world_.CreateObject("Canvas")) { canvas_.Add<Canvas>(); }

  World world_;
  Object& canvas_;
};

TEST_F(UITest, AnchoredRectsScaleWithTheScreen) {
  struct Case {
    const char* name;
    Layout layout;
    Rect at1080;  // on a 1080 x 1920 screen
  };
  // size is added to the span between the anchors. Stretched over 1080 units, -40 leaves 1040;
  // with both anchors at one point it is the plain size. The bottom bar starts 50 above the bottom
  // and is 200 high, so its top edge is at 1920 - 250 = 1670.
  const Case cases[] = {
      {"centred", kCentered, {440, 910, 200, 100}},
      {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}}, {20, 30, 100, 50}},
      {"stretched with margins", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}}, {20, 20, 1040, 1880}},
      {"bottom bar", {{0, 0}, {1, 0}, {.5f, 0}, {0, 50}, {0, 200}}, {0, 1670, 1080, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = world_.CreateObject(c.name, &canvas_);
    const RectTransform& rt = AddRect(o, c.layout);
    world_.screen() = {1080, 1920};
    ExpectRect(rt.screenRect(), c.at1080);
    // Halving the screen halves the scale factor, and the same rect must follow without a step in
    // between.
    world_.screen() = {540, 960};
    EXPECT_FLOAT_EQ(canvas_.Get<Canvas>()->scaleFactor(), 0.5f);
    ExpectRect(rt.screenRect(), {c.at1080.x / 2, c.at1080.y / 2, c.at1080.w / 2, c.at1080.h / 2});
  }
}

TEST_F(UITest, WiderScreenKeepsTheHeightScale) {
  world_.screen() = {2160, 1920};  // scale = min(2, 1) = 1; the canvas is 2160 units wide
  Object& o = world_.CreateObject("Centred", &canvas_);
  ExpectRect(AddRect(o, kCentered).screenRect(), {980, 910, 200, 100});
}

TEST_F(UITest, NestedRectsPassThroughPlainObjectsAndScaleAboutThePivot) {
  Object& panel = world_.CreateObject("Panel", &canvas_);
  AddRect(panel, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400}});  // lower-left 400 x 400
  Object& group = world_.CreateObject("Group", &panel);              // no rect: passes through
  Object& icon = world_.CreateObject("Icon", &group);
  const RectTransform& rt = AddRect(icon, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}});  // top-right corner
  // The panel's top-right corner is at 500, 500 from the lower left. The icon hangs from it, so x
  // = 500 - 100 = 400 and y = 1920 - 500 = 1420.
  ExpectRect(rt.screenRect(), {400, 1420, 100, 50});

  panel.transform().SetLocalScale({0.5f, 0.5f, 1});  // about the panel's pivot (its lower-left)
  // At half size the panel's corner moves to 300, 300 and the icon shrinks to 50 x 25, so x = 250
  // and y = 1920 - 300 = 1620. Doubling the icon below keeps its right and top edges and moves x
  // to 200.
  ExpectRect(rt.screenRect(), {250, 1620, 50, 25});
  icon.transform().SetLocalScale({2, 2, 1});  // about the icon's pivot (its top-right)
  ExpectRect(rt.screenRect(), {200, 1620, 100, 50});
}

// Shifts every vertex right by 10 pixels.
struct Shift : MeshModifier {
  TARE_COMPONENT(Shift)
  void ModifyMesh(std::vector<UIVertex>& triangles) override {
    for (auto& v : triangles) v.position.x += 10;
  }
};

TEST_F(UITest, MeshIsAQuadRewrittenByEnabledModifiers) {
  Object& o = world_.CreateObject("Image", &canvas_);
  AddRect(o, kCentered);
  auto& image = o.Add<Image>();
  image.color = {1, 0, 0, 1};
  o.Add<Shift>();
  // If this disabled modifier ran as well, the mesh would move by 20 pixels instead of 10.
  o.Add<Shift>().SetEnabled(false);
  const std::vector<UIVertex> mesh = image.BuildMesh();
  // Two triangles with three vertices each; corners are not shared.
  ASSERT_EQ(mesh.size(), 6u);
  Vec2 lo(1e9f), hi(-1e9f);
  for (const UIVertex& v : mesh) {
    lo = glm::min(lo, Vec2(v.position));
    hi = glm::max(hi, Vec2(v.position));
    EXPECT_EQ(v.color, Color(1, 0, 0, 1));
  }
  EXPECT_EQ(lo, Vec2(450, 910));
  EXPECT_EQ(hi, Vec2(650, 1010));
}

class ButtonTest : public UITest {
 protected:
  ButtonTest() { world_.CreateObject("EventSystem").Add<UIInput>(); }

  // A button over the given screen-pixel box (1080 x 1920 screen), counting clicks.
  Button& MakeButton(const char* name, Rect box, Object* parent = nullptr) {
    Object& o = world_.CreateObject(name, parent ? parent : &canvas_);
    // Anchored at the top left with y negated, a box measured down from the top of the screen can
    // be used as it is.
    AddRect(o, {{0, 1}, {0, 1}, {0, 1}, {box.x, -box.y}, {box.w, box.h}});
    o.Add<Image>();
    auto& b = o.Add<Button>();
    // Keeps the pointer, not a copy of the text, so name must outlive the button. String literals
    // do.
    b.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  void Send(InputEvent::Type type, Vec2 p) { world_.input().Queue({type, p, ""}); }
  void Press(Vec2 p) { Send(InputEvent::Type::PointerDown, p); }
  void Move(Vec2 p) { Send(InputEvent::Type::PointerMove, p); }
  void Release(Vec2 p) { Send(InputEvent::Type::PointerUp, p); }

  std::vector<std::string> clicks;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  MakeButton("A", {100, 100, 200, 100});
  MakeButton("B", {100, 300, 200, 100});
  struct Gesture {
    const char* name;
    std::vector<InputEvent> frames;  // one event per frame
    std::vector<std::string> clicks;
  };
  using T = InputEvent::Type;
  const Vec2 inA{150, 150}, inB{150, 350}, outside{600, 600};
  const Gesture gestures[] = {
      {"press and release inside", {{T::PointerDown, inA, ""}, {T::PointerUp, inA, ""}}, {"A"}},
      {"release outside", {{T::PointerDown, inA, ""}, {T::PointerUp, outside, ""}}, {}},
      {"press outside, release inside", {{T::PointerDown, outside, ""}, {T::PointerUp, inA, ""}}, {}},
      {"press in A, release in B", {{T::PointerDown, inA, ""}, {T::PointerUp, inB, ""}}, {}},
      {"cancelled by the platform", {{T::PointerDown, inA, ""}, {T::PointerCancel, inA, ""}}, {}},
      {"a second finger lifts on A",
       {{T::PointerDown, outside, "", 1},
        {T::PointerDown, inA, "", 2},
        {T::PointerUp, inA, "", 2},
        {T::PointerUp, outside, "", 1}},
       {}},
      {"out and back in",
       {{T::PointerDown, inA, ""},
        {T::PointerMove, outside, ""},
        {T::PointerMove, inA, ""},
        {T::PointerUp, inA, ""}},
       {"A"}},
  };
  // All gestures use the same two buttons, so a press left over from one would spoil the next.
  // Each has to end with no button held.
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    clicks.clear();
    for (const InputEvent& e : g.frames) {
      world_.input().Queue(e);
      Step(world_);
    }
    EXPECT_EQ(clicks, g.clicks);
  }
}

TEST_F(ButtonTest, TapInOneFrameClicks) {
  MakeButton("A", {100, 100, 200, 100});
  Step(world_);
  // Both events wait in the queue for one frame, so they must be handled in order and not reduced
  // to the final pointer state.
  Press({120, 120});
  Release({120, 120});
  Step(world_);
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(ButtonTest, ButtonThatStopsBeingUsableAfterThePressDoesNotClick) {
  Button& a = MakeButton("A", {100, 100, 200, 100});
  Step(world_);
  Press({120, 120});
  Step(world_);
  // The press was accepted while the button was usable, so this has to be checked again on
  // release.
  a.interactable = false;
  Release({120, 120});
  Step(world_);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, TopmostButtonWins) {
  Object& overlay = world_.CreateObject("Overlay");  // a later root, but a lower sort order
  overlay.Add<Canvas>().sortOrder = -1;
  MakeButton("UnderOverlay", {0, 0, 1080, 1920}, &overlay);
  Button& first = MakeButton("First", {100, 100, 200, 200});
  Object& panel = world_.CreateObject("Panel", &canvas_);
  AddRect(panel, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
  Button& inPanel = MakeButton("InPanel", {150, 150, 200, 200}, &panel);
  Button& child = MakeButton("Child", {0, 0, 1080, 1920}, &first.object());  // drawn before Panel

  const Vec2 shared{200, 200}, firstOnly{110, 110};
  // All the buttons cover this point. Within the canvas, later siblings are drawn over earlier
  // ones and their children, so InPanel wins over Child and First.
  EXPECT_EQ(ButtonAt(world_, shared), &inPanel);
  // InPanel starts at 150, 150 and does not reach this point. Child does, and it is drawn over its
  // parent First.
  EXPECT_EQ(ButtonAt(world_, firstOnly), &child);
  child.object().SetActive(false);
  EXPECT_EQ(ButtonAt(world_, firstOnly), &first);
  inPanel.object().Get<Image>()->raycastTarget = false;
  // With its image no longer a raycast target, InPanel lets the pointer through. Panel has no
  // image or button of its own and does not block it either.
  EXPECT_EQ(ButtonAt(world_, shared), &first);
  first.SetEnabled(false);
  EXPECT_EQ(ButtonAt(world_, shared)->object().name, "UnderOverlay");
  overlay.Get<Canvas>()->SetEnabled(false);  // a canvas that is not drawn takes no pointer
  EXPECT_EQ(ButtonAt(world_, shared), nullptr);
}

}  // namespace
}  // namespace tare
