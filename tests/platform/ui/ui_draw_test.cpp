/*
 * Builds small UI trees and checks the flat list of draw items collected from them: which elements
 * appear, in what order, and with which rectangle and colour. Later items are painted over earlier
 * ones, so the order of the list is the stacking order, and the last test holds it against the hit
 * test of the event system. Elements are placed in screen units from the bottom-left corner, so
 * expected rectangles can be read straight from the setup. The joystick test also feeds pointer
 * input through frames, as its drawing depends on a press.
 */
#include "platform/ui/ui_draw.h"

#include <gtest/gtest.h>

#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/event_system.h"
#include "platform/ui/joystick.h"

namespace platform::ui {
namespace {

using scene::GameObject;

class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override { SetScreenSizeOverride(720, 1280); }
    void TearDown() override { ClearScreenSizeOverride(); }

    // With anchors and pivot all at the bottom-left, the rectangle passed in is the one on screen,
    // or for a child its offset from the parent's corner.
    GameObject* Element(const char* name, math::Rect r, GameObject* parent = nullptr) {
        GameObject* o = scene_.CreateGameObject(name, parent ? parent->transform() : nullptr);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return o;
    }
    Image* WithImage(GameObject* o, Color c) {
        auto* image = o->AddComponent<Image>();
        image->color = c;
        return image;
    }
    // Starts from an empty list each time, so a second call in a test sees only the current state.
    std::vector<UiDrawItem> Collect() {
        std::vector<UiDrawItem> out;
        CollectUiDrawList(scene_, out);
        return out;
    }
    scene::Scene scene_;
};

// An element gives its image, then its text, then its children, and only then comes the next
// sibling: panel, button, label, later. The label shares the button's rectangle because both
// components sit on one object.
TEST_F(UiDrawTest, HierarchyOrderImageBeforeTextChildrenAfter) {
    GameObject* panel = Element("Panel", {0, 0, 720, 1280});
    WithImage(panel, {0.1f, 0.2f, 0.3f, 1.0f});
    GameObject* button = Element("Button", {100, 200, 300, 80}, panel);
    WithImage(button, {1, 0.5f, 0, 1});
    auto* label = button->AddComponent<Text>();
    label->text = "Play";
    GameObject* later = Element("Later", {0, 0, 10, 10});
    WithImage(later, {0, 1, 0, 1});
    const auto items = Collect();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].color, Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Rect);
    EXPECT_EQ(items[1].rect, (math::Rect{100, 200, 300, 80}));
    EXPECT_EQ(items[1].image, button->GetComponent<Image>());
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, label);
    EXPECT_EQ(items[2].rect, (math::Rect{100, 200, 300, 80}));
    EXPECT_EQ(items[3].color, Color(0, 1, 0, 1));
}

// One element for each reason to be skipped: an inactive parent, zero alpha, a disabled image, an
// empty text and a missing RectTransform. Switching the parent back on brings back exactly one
// item, which shows that the child was hidden only by it.
TEST_F(UiDrawTest, HiddenThingsAreLeftOut) {
    GameObject* screen = Element("Screen", {0, 0, 720, 1280});
    WithImage(Element("OnInactive", {0, 0, 5, 5}, screen), {1, 1, 1, 1});
    screen->SetActive(false);
    WithImage(Element("Clear", {0, 0, 720, 1280}), {1, 1, 1, 0});  // the touch catcher
    WithImage(Element("Off", {0, 0, 5, 5}), {1, 1, 1, 1})->enabled(false);
    Element("EmptyText", {0, 0, 5, 5})->AddComponent<Text>();
    GameObject* noRect = scene_.CreateGameObject("NoRect");
    WithImage(noRect, {1, 1, 1, 1});
    EXPECT_TRUE(Collect().empty());
    screen->SetActive(true);
    EXPECT_EQ(Collect().size(), 1u);
}

// The fill is the value's share of the width: 0.25 * 200 = 50. An Image on the slider's object
// takes the place of the default track, and at value 0 there is no fill item at all, not one of
// zero width.
TEST_F(UiDrawTest, SliderFillsFromTheLeftOverItsTrack) {
    struct Case {
        float value;
        bool image;
        std::vector<Color> colors;
        float fillWidth;
    } cases[] = {
        {0.25f, true, {Color(0.2f, 0.2f, 0.2f, 1), kSliderFillColor}, 50.0f},
        {0.25f, false, {kSliderTrackColor, kSliderFillColor}, 50.0f},
        {0.0f, false, {kSliderTrackColor}, 0.0f},
        {1.0f, true, {Color(0.2f, 0.2f, 0.2f, 1), kSliderFillColor}, 200.0f},
    };
    for (const Case& c : cases) {
        // A scene for each case, so sliders of earlier cases don't add items.
        scene::Scene scene;
        GameObject* o = scene.CreateGameObject("Progress");
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {10, 20};
        rt->sizeDelta = {200, 30};
        if (c.image) o->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
        o->AddComponent<Slider>()->value(c.value);
        std::vector<UiDrawItem> items;
        CollectUiDrawList(scene, items);
        ASSERT_EQ(items.size(), c.colors.size()) << c.value;
        for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].color, c.colors[i]);
        // The fill comes last, over the track, and keeps the slider's left edge and height.
        if (c.fillWidth > 0) {
            EXPECT_EQ(items.back().rect, (math::Rect{10, 20, c.fillWidth, 30}));
        }
    }
}

TEST_F(UiDrawTest, TheJoystickShowsOnlyWhileTheFingerIsDown) {
    auto source = std::make_shared<input::QueuedInputSource>();
    input::Input::SetSource(source);
    GameObject* o = Element("Joystick", {200, 100, 320, 320});
    auto* joystick = o->AddComponent<Joystick>();
    joystick->handleRange = 1.0f;
    // Before any press there is nothing to draw, though the element exists and is active.
    EXPECT_TRUE(Collect().empty());
    // The finger goes down and moves; the joystick follows it in its Update.
    time::Time::Reset();
    // Clock, input, then scene: the joystick reads the polled pointer during the scene's frame.
    // The event system isn't run here, as no touch area is set.
    auto frame = [&] {
        time::Time::BeginFrame(1.0 / 60.0);
        input::Input::Poll();
        scene_.RunFrame();
    };
    source->queue().PointerDown(0, {400, 300});
    frame();
    source->queue().PointerMoved({450, 300});
    frame();
    ASSERT_TRUE(joystick->pressed());
    const auto items = Collect();
    ASSERT_EQ(items.size(), 3u);
    for (const auto& i : items) EXPECT_EQ(i.kind, UiDrawItem::Kind::Circle);
    const glm::vec2 origin = joystick->origin(), handle = joystick->handle();
    // The base circle is centred on the press, not on the element's own rectangle: half of 320 to
    // each side of the origin.
    EXPECT_EQ(items[0].rect, (math::Rect{origin.x - 160, origin.y - 160, 320, 320}));
    // Zero means a filled circle; a positive value, as on the second item, draws an outline.
    EXPECT_EQ(items[0].ring, 0.0f);
    EXPECT_GT(items[1].ring, 0.0f);
    // The handle is a smaller circle around the finger's position, scaled from the same radius of
    // 160.
    const float r = 160 * kJoystickHandleScale;
    EXPECT_EQ(items[2].rect, (math::Rect{handle.x - r, handle.y - r, 2 * r, 2 * r}));
    source->queue().PointerUp(0, {450, 300});
    frame();
    frame();
    EXPECT_TRUE(Collect().empty());
    // The fixture restores only the screen size, so the input source has to be removed here.
    input::Input::Reset();
}

// The points cover one, two, three and no rectangles. At (120, 120) the child beats its parent,
// and at (170, 170) the later sibling beats both, since it comes after the first one's whole
// subtree.
TEST_F(UiDrawTest, DrawingAndHitTestingAgreeOnWhatIsOnTop) {
    GameObject* under = Element("Under", {0, 0, 400, 400});
    WithImage(under, {1, 0, 0, 1});
    GameObject* over = Element("Over", {100, 100, 100, 100}, under);
    WithImage(over, {0, 0, 1, 1});
    GameObject* sibling = Element("Sibling", {150, 150, 100, 100});
    WithImage(sibling, {0, 1, 0, 1});
    const auto items = Collect();
    ASSERT_EQ(items.size(), 3u);
    // The last item drawn at a point is the image the pointer hits there.
    struct Case {
        glm::vec2 point;
        GameObject* top;
    } cases[] = {{{50, 50}, under}, {{120, 120}, over}, {{170, 170}, sibling}, {{500, 500}, nullptr}};
    for (const Case& c : cases) {
        // Overwritten by each item that contains the point, so the last one drawn remains; null
        // where nothing is drawn, which must match a miss of the hit test.
        const Image* drawnTop = nullptr;
        for (const auto& i : items)
            if (i.rect.Contains(c.point.x, c.point.y)) drawnTop = i.image;
        Image* hit = EventSystem::Raycast(scene_, c.point);
        EXPECT_EQ(hit, drawnTop);
        EXPECT_EQ(hit ? hit->gameObject() : nullptr, c.top);
    }
}

}  // namespace
}  // namespace platform::ui
