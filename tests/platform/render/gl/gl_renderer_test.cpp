// The desktop renderer on a real (offscreen) OpenGL context: colours at known pixels.

#include "platform/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>

#include "platform/assets/assets.h"
#include "platform/log/engine_log.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/platform/render/gl/gl_test_window.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libEGL.so\nleak:libLLVM\nleak:libglapi.so\n"
           "leak:libGLdispatch.so\nleak:libgallium\n";
}

namespace platform::render {
namespace {

using scene::GameObject;
using testing::Near;
using testing::Rgb;
using testing::ToRgb;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const glm::vec4 kSky{0.2f, 0.4f, 0.6f, 1.0f};

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.ok()) << window_.error();
        ui::SetScreenSizeOverride(kWidth, kHeight);
        renderer_ = std::make_unique<GlRenderer>();
    }
    void TearDown() override {
        renderer_.reset();
        ui::ClearScreenSizeOverride();
    }

    Camera* AddCamera(glm::vec3 position, glm::vec3 forward) {
        GameObject* o = scene_.CreateGameObject("Camera");
        o->transform()->position(position);
        o->transform()->forward(forward);
        auto* c = o->AddComponent<Camera>();
        c->backgroundColor = kSky;
        return c;
    }
    GameObject* Shape(const char* mesh, glm::vec3 position, std::vector<glm::vec4> colors,
                      glm::vec3 size = glm::vec3(1)) {
        GameObject* o = scene_.CreateGameObject(mesh);
        o->transform()->position(position);
        auto* f = o->AddComponent<MeshFilter>();
        f->mesh = mesh;
        f->size = size;
        std::vector<Renderer::MaterialPtr> materials;
        for (const glm::vec4& c : colors) {
            materials.push_back(std::make_shared<Material>());
            materials.back()->color(c);
        }
        o->AddComponent<Renderer>()->sharedMaterials(materials);
        return o;
    }
    void Draw() {
        window_.Clear(0.0f, 0.0f, 0.0f);
        renderer_->DrawFrame(scene_, window_.width(), window_.height());
        window_.Read();
    }
    Rgb Centre() const { return window_.At(window_.width() / 2, window_.height() / 2); }

    testing::GlTestWindow window_{kWidth, kHeight};
    scene::Scene scene_;
    std::unique_ptr<GlRenderer> renderer_;
    const glm::vec3 toLight_ = -glm::normalize(GlRenderer::Options{}.lightDirection);
};

TEST_F(GlRendererTest, WithoutACameraTheFrameKeepsItsClearColour) {
    Shape("box", {0, 0, 0}, {{1, 0, 0, 1}});
    Draw();
    EXPECT_EQ(Centre(), (Rgb{0, 0, 0}));
    EXPECT_EQ(renderer_->stats().cameras, 0);
}

TEST_F(GlRendererTest, AFaceTurnedToTheLightShowsItsColourOneTurnedAwayItsShadeColour) {
    // A quad facing the light, seen along the light.
    GameObject* quad = Shape("quad", {0, 0, 0}, {{0.8f, 0.3f, 0.1f, 1.0f}});
    quad->transform()->forward(-toLight_);
    Camera* camera = AddCamera(toLight_ * 5.0f, -toLight_);
    Draw();
    EXPECT_TRUE(Near(Centre(), ToRgb(0.8f, 0.3f, 0.1f), 2)) << Centre().r << " " << Centre().g << " " << Centre().b;
    EXPECT_EQ(window_.At(2, 2), ToRgb(kSky.r, kSky.g, kSky.b)) << "the camera's background";
    EXPECT_EQ(window_.Alpha(2, 2), 255);

    // "_HColor" lightens it.
    quad->GetComponent<Renderer>()->material().SetColor("_HColor", {1, 1, 1, 1});
    Draw();
    EXPECT_TRUE(Near(Centre(), ToRgb(0.85f, 0.475f, 0.325f), 2)) << Centre().r << " " << Centre().g;

    // The box's +x face is turned away from the light (it comes from -x): "_SColor", or the
    // colour at the ambient level.
    scene::Destroy(quad);
    scene_.RunFrame();
    GameObject* box = Shape("box", {0, 0, 0}, {{0.8f, 0.4f, 0.2f, 1.0f}});
    camera->transform()->position({5, 0, 0});
    camera->transform()->forward({-1, 0, 0});
    Draw();
    const float a = GlRenderer::Options{}.ambient;
    EXPECT_TRUE(Near(Centre(), ToRgb(0.8f * a, 0.4f * a, 0.2f * a), 2)) << Centre().r;
    box->GetComponent<Renderer>()->material().SetColor("_SColor", {0.1f, 0.2f, 0.7f, 1.0f});
    Draw();
    EXPECT_TRUE(Near(Centre(), ToRgb(0.1f, 0.2f, 0.7f), 2)) << Centre().r;
}

TEST_F(GlRendererTest, TheTopTakesTheSecondMaterialAndHiddenTilesAreNotDrawn) {
    AddCamera({0, 6, 0}, {0, -1, 0});
    GameObject* tile = Shape("hex_prism", {0, 0, 0}, {{1, 0, 0, 1}, {0, 0, 1, 1}});
    Draw();
    EXPECT_GT(Centre().b, 150);
    EXPECT_EQ(Centre().r, 0);
    EXPECT_EQ(renderer_->stats().meshes, 1);
    tile->transform()->localScale(glm::vec3(0.0f));
    Draw();
    EXPECT_EQ(Centre(), ToRgb(kSky.r, kSky.g, kSky.b));
    EXPECT_EQ(renderer_->stats().meshes, 0);
}

TEST_F(GlRendererTest, NearerShapesHideFartherOnesWhateverTheirOrder) {
    AddCamera({0, 0, -6}, {0, 0, 1});
    Shape("box", {0, 0, 0}, {{0, 0, 1, 1}});
    Shape("sphere", {0, 0, 5}, {{1, 0, 0, 1}}, glm::vec3(6.0f));  // farther, drawn later
    Draw();
    EXPECT_EQ(Centre().r, 0);
    EXPECT_GT(Centre().b, 100);
    EXPECT_GT(window_.At(kWidth / 2 + 50, kHeight / 2).r, 100) << "the big sphere around the box";
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_F(GlRendererTest, ManyShapesOfOneMeshAreOneDrawAndTransparentOnesBlend) {
    AddCamera({0, 0, -10}, {0, 0, 1});
    for (int i = 0; i < 50; ++i)
        Shape("box", {static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 2, 5}, {{0, 1, 0, 1}},
              glm::vec3(0.5f));
    GameObject* glass = Shape("quad", {0, 0, 0}, {{1, 1, 1, 0.5f}}, glm::vec3(20.0f));
    Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    EXPECT_EQ(renderer_->stats().meshes, 51);
    // Over the sky, half the quad's lit white.
    const float a = GlRenderer::Options{}.ambient;
    const float white = a + (1 - a) * std::max(0.0f, glm::dot(glm::vec3(0, 0, -1), toLight_));
    const Rgb sky = ToRgb(kSky.r, kSky.g, kSky.b);
    EXPECT_TRUE(Near(window_.At(2, 2), ToRgb((kSky.r + white) / 2, (kSky.g + white) / 2, (kSky.b + white) / 2), 2))
        << window_.At(2, 2).r;
    glass->SetActive(false);
    Draw();
    EXPECT_EQ(window_.At(2, 2), sky);
}

TEST_F(GlRendererTest, TheProjectionFollowsTheFrameShape) {
    AddCamera({0, 0, -5}, {0, 0, 1});
    Shape("sphere", {0, 0, 0}, {{1, 1, 0, 1}});
    auto extent = [&](int w, int h) {
        int minX = w, maxX = -1, minY = h, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (window_.At(x, y).r > 120 && window_.At(x, y).b < 60) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        return glm::vec2(maxX - minX + 1, maxY - minY + 1);
    };
    Draw();
    const glm::vec2 wide = extent(kWidth, kHeight);
    EXPECT_NEAR(wide.x / wide.y, 1.0f, 0.08f) << "round, not stretched";
    window_.Resize(kHeight, kWidth);
    Draw();
    const glm::vec2 tall = extent(kHeight, kWidth);
    EXPECT_NEAR(tall.x / tall.y, 1.0f, 0.08f);
    EXPECT_NEAR(tall.y, wide.y * kWidth / kHeight, 4.0f) << "the vertical field of view is kept";
}

TEST_F(GlRendererTest, CamerasDrawInRisingDepth) {
    Camera* high = AddCamera({0, 0, -5}, {0, 0, 1});
    high->depth = 5;
    high->backgroundColor = {1, 0, 1, 1};
    Camera* low = AddCamera({0, 0, 5}, {0, 0, -1});
    low->depth = -1;
    Draw();
    EXPECT_EQ(renderer_->stats().cameras, 2);
    EXPECT_EQ(Centre(), ToRgb(kSky.r, kSky.g, kSky.b)) << "the first camera clears with its colour";
}

TEST_F(GlRendererTest, WorldTextsShowOverTheirObjectAndBehindNearerGeometry) {
    AddCamera({0, 0, -5}, {0, 0, 1});
    GameObject* label = scene_.CreateGameObject("Label");
    auto* text = label->AddComponent<ui::WorldText>();
    text->text = "You";
    text->fontSize = 80;
    text->characterSize = 0.1f;  // lines 0.8 units high
    text->color = {1, 1, 1, 1};
    Draw();
    int light = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) light += window_.At(x, y).g > 200;
    EXPECT_GT(light, 150);
    EXPECT_EQ(renderer_->stats().worldTexts, 1);
    Shape("box", {0, 0, -1}, {{0, 0, 0, 1}}, {10, 10, 0.1f});  // in front
    Draw();
    light = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) light += window_.At(x, y).g > 200;
    EXPECT_EQ(light, 0);
}

TEST_F(GlRendererTest, ALabelTurnedTowardTheCameraStillReadsLeftToRight) {
    AddCamera({0, 0, -5}, {0, 0, 1});
    GameObject* label = scene_.CreateGameObject("Label");
    auto* text = label->AddComponent<ui::WorldText>();
    text->text = "L";
    text->fontSize = 200;
    text->characterSize = 0.1f;
    auto inkLeftAndRight = [&] {
        // Columns of ink either side of the label's centre on the screen.
        int left = 0, right = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (window_.At(x, y).g > 200) (x < kWidth / 2 ? left : right) += 1;
        return std::pair(left, right);
    };
    for (float yaw : {0.0f, 180.0f}) {
        label->transform()->localEulerAngles({0, yaw, 0});
        Draw();
        const auto [left, right] = inkLeftAndRight();
        EXPECT_GT(left, 0) << yaw;
        // The upright of an "L" is its left side; its foot goes right, so both halves have
        // ink, the left one more.
        EXPECT_GT(left, right) << "yaw " << yaw << ": mirrored";
    }
}

class GlUiTest : public GlRendererTest {
protected:
    GameObject* Element(const char* name, math::Rect r, GameObject* parent = nullptr) {
        GameObject* o = scene_.CreateGameObject(name, parent ? parent->transform() : nullptr);
        auto* rt = o->AddComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return o;
    }
    ui::Image* Image(GameObject* o, ui::Color c) {
        auto* i = o->AddComponent<ui::Image>();
        i->color = c;
        return i;
    }
    int CountIn(math::Rect r, bool (*pred)(const Rgb&)) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) n += pred(window_.At(x, y));
        return n;
    }
};

TEST_F(GlUiTest, ImagesCoverTheWorldInHierarchyOrder) {
    AddCamera({0, 0, -5}, {0, 0, 1});
    Shape("box", {0, 0, 0}, {{0, 1, 0, 1}}, glm::vec3(3.0f));
    GameObject* panel = Element("Panel", {0, 0, 100, 240});
    Image(panel, {1, 0, 0, 1});
    Image(Element("Inner", {20, 20, 40, 40}, panel), {0, 0, 1, 1});
    Image(Element("Half", {200, 0, 120, 50}), {1, 1, 1, 0.5f});
    Draw();
    EXPECT_EQ(window_.At(10, 120), (Rgb{255, 0, 0}));
    EXPECT_EQ(window_.At(40, 40), (Rgb{0, 0, 255}));
    EXPECT_GT(Centre().g, 100) << "the world shows where no image is";
    const Rgb sky = ToRgb(kSky.r, kSky.g, kSky.b);
    EXPECT_TRUE(Near(window_.At(310, 10), {(sky.r + 255) / 2, (sky.g + 255) / 2, (sky.b + 255) / 2}, 2));
    EXPECT_EQ(window_.Alpha(310, 10), 255) << "the frame stays opaque for screenshots";
    panel->SetActive(false);
    Draw();
    EXPECT_EQ(window_.At(10, 120), sky);
}

TEST_F(GlUiTest, TextsAreCentredInTheirRectangleInTheirTagColours) {
    GameObject* button = Element("Button", {20, 80, 280, 80});
    Image(button, {0, 0, 0, 1});
    auto* text = button->AddComponent<ui::Text>();
    text->text = "<color=#FF0000>Да</color> ok";
    text->fontSize = 40;
    text->color = {0, 1, 0, 1};
    Draw();
    auto red = [](const Rgb& p) { return p.r > 200 && p.g < 60; };
    auto green = [](const Rgb& p) { return p.g > 200 && p.r < 60; };
    EXPECT_GT(CountIn({20, 80, 280, 80}, red), 50);
    EXPECT_GT(CountIn({20, 80, 280, 80}, green), 50);
    // Centred: the ink leaves equal margins left and right, and none at the edges.
    auto ink = [](const Rgb& p) { return p.r + p.g > 200; };
    int minX = kWidth, maxX = 0;
    for (int y = 80; y < 160; ++y)
        for (int x = 20; x < 300; ++x)
            if (ink(window_.At(x, y))) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_NEAR(minX - 20, 300 - 1 - maxX, 6);
    EXPECT_GT(minX - 20, 30);
    EXPECT_EQ(CountIn({20, 80, 280, 10}, ink), 0) << "vertically centred too";
    EXPECT_EQ(CountIn({0, 0, 320, 80}, ink), 0);
}

TEST_F(GlUiTest, SpritesComeFromImageFilesAndAMissingOneIsAPlainColour) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "gl_ui_sprites";
    std::filesystem::create_directories(dir / "Sprites");
    // Two columns: red on the left, blue on the right (rows from the top).
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "Sprites/split.png").c_str(), 2, 2, 4, pixels, 8));
    assets::Assets::SetRoot(dir);
    std::vector<std::string> warnings;
    const auto id = log::EngineLog::Subscribe([&](const std::string& text, const std::string&, log::LogType type) {
        if (type == log::LogType::Warning) warnings.push_back(text);
    });
    Image(Element("Split", {0, 0, 200, 100}), {1, 1, 1, 1})->sprite = "Sprites/split";
    Image(Element("Tinted", {0, 100, 200, 100}), {0, 1, 1, 1})->sprite = "Sprites/split.png";
    Image(Element("Missing", {200, 0, 120, 100}), {0, 1, 0, 1})->sprite = "Sprites/none";
    Draw();
    Draw();
    log::EngineLog::Unsubscribe(id);
    EXPECT_EQ(window_.At(10, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(window_.At(190, 50), (Rgb{0, 0, 255}));
    EXPECT_EQ(window_.At(10, 150), (Rgb{0, 0, 0})) << "red tinted cyan";
    EXPECT_EQ(window_.At(190, 150), (Rgb{0, 0, 255}));
    EXPECT_EQ(window_.At(260, 50), (Rgb{0, 255, 0}));
    ASSERT_EQ(warnings.size(), 1u) << "once, not every frame";
    EXPECT_NE(warnings[0].find("Sprite \"Sprites/none\" drawn as a plain colour"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("none.png"), std::string::npos);
}

TEST_F(GlUiTest, ASliderFillsToItsValue) {
    GameObject* progress = Element("Progress", {0, 100, 200, 40});
    auto* slider = progress->AddComponent<ui::Slider>();
    slider->value(0.5f);
    Draw();
    const Rgb fill = window_.At(50, 120), track = window_.At(150, 120);
    EXPECT_GT(fill.r, 200);
    EXPECT_LT(track.r, 10);
    slider->value(1.0f);
    Draw();
    EXPECT_GT(window_.At(150, 120).r, 200);
}

}  // namespace
}  // namespace platform::render
