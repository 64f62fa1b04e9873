/*
 * Drives the UI layer without a window, on a pretend screen of 720 x 1280 with queued input. A
 * test queues pointer events, Frame polls them and lets the event system dispatch them, and
 * Recorder components append what they receive to one shared list, which shows both the receiver
 * and the order. Input source, event system, screen size and trace settings are static state, so
 * they are put back after use. The remaining tests cover layout, slider ranges, trace lines and
 * components loaded from scene JSON.
 */
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include "platform/assets/assets.h"
#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_file.h"
#include "platform/trace/trace.h"
#include "platform/ui/event_system.h"

namespace platform::ui {
namespace {

using scene::GameObject;

// Records every pointer event it gets, as "name:down" and so on.
class Recorder : public scene::Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    // Must point at a list before the first event arrives, as the handlers write through it
    // without a null check.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const PointerEventData&) override { log->push_back(name() + ":down"); }
    void OnPointerUp(const PointerEventData&) override { log->push_back(name() + ":up"); }
    void OnPointerClick(const PointerEventData&) override { log->push_back(name() + ":click"); }
};

class UiTest : public ::testing::Test {
protected:
    // The screen size is fixed before the canvas exists, so the stretched canvas covers exactly
    // 720 x 1280. With its lower-left corner at (0, 0), the positions given to its direct children
    // are also screen pixels.
    void SetUp() override {
        SetScreenSizeOverride(720, 1280);
        source_ = std::make_shared<input::QueuedInputSource>();
        input::Input::SetSource(source_);
        canvas_ = scene_.CreateGameObject("Canvas");
        Stretch(*canvas_->AddComponent<RectTransform>());
    }
    // These settings live outside the fixture; without the resets the next test would inherit this
    // one's source, pressed object and screen size.
    void TearDown() override {
        input::Input::Reset();
        EventSystem::Reset();
        ClearScreenSizeOverride();
    }
    static void Stretch(RectTransform& r) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
    }
    // A fixed-size element centred at (x, y) of its parent's lower-left corner.
    GameObject* Element(const std::string& name, GameObject* parent, glm::vec2 centre, glm::vec2 size,
                        bool handler = true) {
        GameObject* o = scene_.CreateGameObject(name, parent->transform());
        auto* r = o->AddComponent<RectTransform>();
        // With both anchors on one point the parent adds no size, so sizeDelta is the size itself.
        // The pivot keeps its default, the middle: centre (100, 100) with size 100 x 100 covers 50
        // to 150 on both axes.
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = centre;
        r->sizeDelta = size;
        o->AddComponent<Image>();
        if (handler) o->AddComponent<Recorder>()->log = &events_;
        return o;
    }
    void Press(glm::vec2 at) {
        source_->queue().PointerDown(0, at);
        Frame();
    }
    void Release(glm::vec2 at) {
        source_->queue().PointerUp(0, at);
        Frame();
    }
    void Frame() {
        // Polling comes first, because Process works on the input state that Poll fills from the
        // queue.
        input::Input::Poll();
        EventSystem::Process(scene_);
    }

    scene::Scene scene_;
    GameObject* canvas_ = nullptr;
    std::shared_ptr<input::QueuedInputSource> source_;
    std::vector<std::string> events_;
};

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndParent) {
    EXPECT_EQ(canvas_->GetComponent<RectTransform>()->screenRect(), (math::Rect{0, 0, 720, 1280}));

    GameObject* panel = scene_.CreateGameObject("Panel", canvas_->transform());
    auto* p = panel->AddComponent<RectTransform>();
    // The anchors span the upper half of the canvas, 720 x 640 from y = 640. Adding sizeDelta
    // gives 700 x 600, and the centred pivot splits the removed 20 and 40 evenly, hence the corner
    // at (10, 660).
    p->anchorMin = {0, 0.5f};
    p->anchorMax = {1, 1};
    p->sizeDelta = {-20, -40};  // 10 px margins left and right, 20 top and bottom
    EXPECT_EQ(p->screenRect(), (math::Rect{10, 660, 700, 600}));

    GameObject* button = scene_.CreateGameObject("Button", panel->transform());
    auto* b = button->AddComponent<RectTransform>();
    // The panel's lower-right corner is (710, 660). Moving by (-5, 5) puts the pivot at (705,
    // 665), and as the pivot is the button's own lower-right corner, its left edge is 705 - 100 =
    // 605.
    b->anchorMin = b->anchorMax = {1, 0};  // lower-right corner of the panel
    b->pivot = {1, 0};
    b->anchoredPosition = {-5, 5};
    b->sizeDelta = {100, 50};
    EXPECT_EQ(b->screenRect(), (math::Rect{605, 665, 100, 50}));
    EXPECT_EQ(b->rect(), (math::Rect{-100, 0, 100, 50}));
    EXPECT_TRUE(b->ContainsScreenPoint({650, 690}));
    EXPECT_FALSE(b->ContainsScreenPoint({705, 690}));  // the right edge is outside

    b->localPosition({-15, 5, 3});
    EXPECT_EQ(b->anchoredPosition, glm::vec2(-15, 5));
    EXPECT_EQ(button->transform()->localPosition(), glm::vec3(-15, 5, 3));
    EXPECT_EQ(b->localPosition(), glm::vec3(-15, 5, 3));
}

TEST_F(UiTest, HitTestTakesTheTopmostImageWithHitTestOn) {
    // Below covers 50 to 150 and Above 70 to 170 on both axes, so (110, 110) lies in both and (60,
    // 60) in Below alone. The sibling created later is on top.
    GameObject* below = Element("Below", canvas_, {100, 100}, {100, 100});
    GameObject* above = Element("Above", canvas_, {120, 120}, {100, 100});
    EXPECT_EQ(EventSystem::Raycast(scene_, {110, 110})->gameObject(), above);
    EXPECT_EQ(EventSystem::Raycast(scene_, {60, 60})->gameObject(), below);

    above->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::Raycast(scene_, {110, 110})->gameObject(), below);
    below->GetComponent<Image>()->enabled(false);
    EXPECT_EQ(EventSystem::Raycast(scene_, {110, 110}), nullptr);
    below->GetComponent<Image>()->enabled(true);
    below->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast(scene_, {110, 110}), nullptr);
    // The canvas has no image, so nothing is hit on empty screen.
    EXPECT_EQ(EventSystem::Raycast(scene_, {500, 500}), nullptr);
}

TEST_F(UiTest, ChildrenAreOverTheirParents) {
    GameObject* parent = Element("Parent", canvas_, {100, 100}, {200, 200});
    GameObject* child = Element("Child", parent, {100, 100}, {20, 20});
    EXPECT_EQ(EventSystem::Raycast(scene_, {100, 100})->gameObject(), child);
}

TEST_F(UiTest, PressAndReleaseOnOneElementClicks) {
    Element("A", canvas_, {100, 100}, {100, 100});
    Press({100, 100});
    EXPECT_EQ(EventSystem::pressedObject()->name(), "A");
    Release({120, 90});
    EXPECT_EQ(events_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
    EXPECT_EQ(EventSystem::pressedObject(), nullptr);
}

TEST_F(UiTest, UpGoesToThePressedElementAndNoClickElsewhere) {
    Element("A", canvas_, {100, 100}, {100, 100});
    Element("B", canvas_, {400, 400}, {100, 100});
    Press({100, 100});
    // The pointer reaches B in a frame of its own, so the release happens over B. A still gets the
    // up event because it took the press; the click is withheld.
    source_->queue().PointerMoved({400, 400});
    Frame();
    Release({400, 400});
    EXPECT_EQ(events_, (std::vector<std::string>{"A:down", "A:up"}));

    events_.clear();
    // With no element pressed there is nobody to send the release to, although A lies under it.
    Press({700, 1200});   // on nothing
    Release({100, 100});  // on A
    EXPECT_TRUE(events_.empty());
}

TEST_F(UiTest, TapWithinOneFrameStillClicks) {
    Element("A", canvas_, {100, 100}, {100, 100});
    // Both events are queued before a single poll, so looking at the pointer's final state alone
    // would miss the tap. The test leaves open which of the two frames delivers each event.
    source_->queue().PointerDown(0, {100, 100});
    source_->queue().PointerUp(0, {100, 100});
    Frame();
    Frame();
    EXPECT_EQ(events_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST_F(UiTest, HitTestOffElementsLetThePressThrough) {
    Element("Back", canvas_, {100, 100}, {100, 100});
    GameObject* overlay = Element("Overlay", canvas_, {100, 100}, {300, 300});
    overlay->GetComponent<Image>()->raycastTarget = false;
    Press({100, 100});
    Release({100, 100});
    EXPECT_EQ(events_, (std::vector<std::string>{"Back:down", "Back:up", "Back:click"}));
}

TEST_F(UiTest, EventsBubbleToTheNearestHandlingParent) {
    GameObject* button = Element("Button", canvas_, {200, 200}, {200, 100});
    // The label's centre is (100, 50) from the button's corner at (100, 150), which is (200, 200)
    // on screen. Its image is hit first, but it has no handler, so the button gets the events.
    Element("Label", button, {100, 50}, {50, 20}, /*handler=*/false);
    Press({200, 200});  // on the label, over the button
    Release({200, 200});
    EXPECT_EQ(events_, (std::vector<std::string>{"Button:down", "Button:up", "Button:click"}));
}

TEST_F(UiTest, ClickObjectSendsDownUpClickWithoutHitTest) {
    GameObject* a = Element("A", canvas_, {100, 100}, {100, 100});
    // A pointer could not reach A here: its image is no target and Cover lies over it. ClickObject
    // finds it by name and sends the events directly.
    a->GetComponent<Image>()->raycastTarget = false;
    Element("Cover", canvas_, {100, 100}, {300, 300});
    EXPECT_TRUE(EventSystem::ClickObject(scene_, "A"));
    EXPECT_EQ(events_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));

    EXPECT_FALSE(EventSystem::ClickObject(scene_, "Nobody"));
    Element("Plain", canvas_, {10, 10}, {5, 5}, /*handler=*/false);
    EXPECT_FALSE(EventSystem::ClickObject(scene_, "Plain"));
    a->SetActive(false);
    EXPECT_FALSE(EventSystem::ClickObject(scene_, "A"));
}

TEST_F(UiTest, ThrowingHandlerDoesNotStopTheOthers) {
    struct Thrower : scene::Component, IPointerDownHandler {
        void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    // Element adds no Recorder here so that Thrower can be added ahead of it. If handlers run in
    // that order, an exception ending the dispatch would lose "A:down".
    GameObject* a = Element("A", canvas_, {100, 100}, {100, 100}, false);
    a->AddComponent<Thrower>();
    a->AddComponent<Recorder>()->log = &events_;
    EXPECT_TRUE(EventSystem::Click(*a));
    EXPECT_EQ(events_, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST(Slider, ValueStaysInRange) {
    scene::Scene s;
    auto* slider = s.CreateGameObject("S")->AddComponent<Slider>();
    slider->value(2.0f);
    EXPECT_EQ(slider->value(), 1.0f);
    // A NaN fails ordinary comparisons, so plain clamping can let it through; the slider keeps its
    // previous value instead.
    slider->value(std::nanf(""));
    EXPECT_EQ(slider->value(), 1.0f);
    slider->SetRange(10, 0);
    EXPECT_EQ(slider->minValue(), 0.0f);
    EXPECT_EQ(slider->maxValue(), 10.0f);
    slider->value(2.5f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
}

TEST(ScreenTrace, ShownAndHiddenLines) {
    std::vector<std::string> lines;
    trace::Trace::SetSink([&](std::string_view type, std::string_view text) {
        lines.push_back(std::string(type) + "|" + std::string(text));
    });
    TraceScreen("UiGameScreen", true);  // not enabled: nothing
    trace::Trace::Enable(trace::Category::Ui);
    scene::Scene s;
    GameObject* screen = s.CreateGameObject("UiVictoryScreen");
    ShowScreen(*screen, false);
    EXPECT_FALSE(screen->activeSelf());
    ShowScreen(*screen, true);
    EXPECT_TRUE(screen->activeSelf());
    // The sink holds a reference to the local list, so it must be gone before the test ends.
    trace::Trace::SetSink(nullptr);
    trace::Trace::DisableAll();
    EXPECT_EQ(lines, (std::vector<std::string>{"Trace.ui|UiVictoryScreen\thidden", "Trace.ui|UiVictoryScreen\tshown"}));
}

TEST(UiSceneFiles, ComponentsLoadFromScenesAndBadFieldsAreReported) {
    RegisterUiComponents();
    scene::Scene s;
    scene::LoadSceneDocument(s, assets::Json::parse(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"sprite": "panel", "color": "#FF000080", "raycastTarget": false}},
        {"type": "Slider", "fields": {"value": 5, "maxValue": 10}},
        {"type": "Text", "fields": {"text": "+12", "fontSize": 30}},
        {"type": "WorldText", "fields": {"text": "3/5 "}}]}]})"),
                             "scenes/ui.json");
    GameObject* canvas = s.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->anchorMax, glm::vec2(1, 1));
    EXPECT_EQ(canvas->GetComponent<Image>()->sprite, "panel");
    EXPECT_FALSE(canvas->GetComponent<Image>()->raycastTarget);
    EXPECT_NEAR(canvas->GetComponent<Image>()->color.a, 128.0f / 255.0f, 1e-6f);
    // 5 is above the slider's initial maximum of 1, so it survives only if maxValue counts when
    // the value is limited.
    EXPECT_EQ(canvas->GetComponent<Slider>()->value(), 5.0f);
    EXPECT_EQ(canvas->GetComponent<Text>()->fontSize, 30);
    EXPECT_EQ(canvas->GetComponent<WorldText>()->text, "3/5 ");

    // Text where a number belongs must end in a LoadError whose one problem names both file and
    // field. FAIL is reached when nothing is thrown.
    try {
        scene::LoadSceneDocument(s, assets::Json::parse(R"({"objects": [{"name": "Bad", "components": [
            {"type": "Slider", "fields": {"value": "high"}}]}]})"),
                                 "scenes/bad.json");
        FAIL();
    } catch (const assets::LoadError& e) {
        ASSERT_EQ(e.problems().size(), 1u);
        EXPECT_NE(e.problems()[0].find("scenes/bad.json"), std::string::npos) << e.problems()[0];
        EXPECT_NE(e.problems()[0].find("value"), std::string::npos) << e.problems()[0];
    }
}

}  // namespace
}  // namespace platform::ui
