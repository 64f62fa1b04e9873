/*
 * Checks how a scene is turned into the flat lists that drawing uses: shapes, world texts and
 * cameras. The tests build small object trees, collect them into one reused list, and compare
 * order, matrices and materials with what the scene holds. Shapes are recognised by the name of
 * their first material, which the fixture sets to the object's own name. The cases cover what is
 * skipped, how poses combine, how material slots are filled, and that storage is reused.
 */
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace platform::render {
namespace {

using scene::GameObject;

// Holds one scene and one draw list per test; collecting again into the same list must replace its
// contents, as tests that call Names more than once rely on.
class DrawListTest : public ::testing::Test {
protected:
    GameObject* Shape(const char* name, const char* mesh, const char* color = "#FFFFFFFF",
                      GameObject* parent = nullptr) {
        // A null parent puts the object at the root. Its material takes the same name, which is
        // how Names tells the shapes apart later.
        GameObject* o = scene_.CreateGameObject(name, parent ? parent->transform() : nullptr);
        o->AddComponent<MeshFilter>()->mesh = mesh;
        auto m = std::make_shared<Material>(name);
        m->color(Hex(color));
        o->AddComponent<Renderer>()->sharedMaterials({m});
        return o;
    }
    static Color Hex(std::string_view s) {
        auto byte = [&](int i) {
            // The 1 skips the leading #, and each channel takes two digits: in "#FF000080", i = 3
            // reads "80", giving 128 / 255, about 0.5.
            return static_cast<float>(std::stoi(std::string(s.substr(1 + 2 * i, 2)), nullptr, 16)) / 255.0f;
        };
        return {byte(0), byte(1), byte(2), byte(3)};
    }
    std::vector<std::string> Names() {
        CollectDrawList(scene_, list_);
        std::vector<std::string> out;
        // Needs a first material on each collected item, so it suits scenes built with Shape and
        // not a renderer with an empty material list.
        for (const DrawItem& item : list_.items) out.push_back(item.materials[0]->name());
        return out;
    }
    scene::Scene scene_;
    DrawList list_;
};

TEST_F(DrawListTest, EnabledRenderersOnActiveObjectsInSceneOrder) {
    GameObject* a = Shape("A", "box");
    Shape("A1", "sphere", "#FFFFFFFF", a);
    GameObject* b = Shape("B", "hex_prism");
    Shape("B1", "capsule", "#FFFFFFFF", b);
    Shape("C", "quad");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "A1", "B", "B1", "C"}));

    b->GetComponent<Renderer>()->enabled(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "A1", "B1", "C"})) << "a hidden renderer, not its children";
    a->SetActive(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B1", "C"})) << "an inactive object takes its subtree along";
}

TEST_F(DrawListTest, ShapesLeftOut) {
    // No shape goes by this mesh name, so the object is skipped.
    Shape("Unknown", "teapot");
    GameObject* noFilter = scene_.CreateGameObject("NoFilter");
    noFilter->AddComponent<Renderer>();
    GameObject* hidden = Shape("HiddenTile", "hex_prism");
    hidden->transform()->localScale(glm::vec3(0.0f));  // a hidden tile
    GameObject* parent = scene_.CreateGameObject("ScaledParent");
    // The box's own scale is one, but two axes of its parent are zero; the check must therefore
    // use the combined scale.
    parent->transform()->localScale({1.0f, 0.0f, 0.0f});
    Shape("UnderScaledParent", "box", "#FFFFFFFF", parent);
    GameObject* flat = Shape("FlatQuad", "quad");
    // A quad has no thickness, so zero depth is normal for it and must not count as collapsed.
    flat->GetComponent<MeshFilter>()->size = {2.0f, 2.0f, 0.0f};
    GameObject* nan = Shape("NotFinite", "box");
    // One NaN would spread through the matrix, so the item is dropped as a whole.
    nan->transform()->localPosition({std::nanf(""), 0.0f, 0.0f});
    EXPECT_EQ(Names(), (std::vector<std::string>{"FlatQuad"}));

    hidden->transform()->localScale(glm::vec3(0.5f));  // growing
    // The tile returns ahead of the quad because order follows the scene and not the moment a
    // shape became visible.
    EXPECT_EQ(Names(), (std::vector<std::string>{"HiddenTile", "FlatQuad"}));
}

TEST_F(DrawListTest, TheModelMatrixIsTheWorldPoseThenOffsetThenSize) {
    GameObject* parent = scene_.CreateGameObject("Parent");
    // The parent's offset, its scale and the child's turn are all different from identity, so a
    // wrong multiplication order changes the result.
    parent->transform()->localPosition({10.0f, 0.0f, 0.0f});
    parent->transform()->localScale(glm::vec3(2.0f));
    GameObject* o = Shape("Body", "capsule", "#FFFFFFFF", parent);
    o->transform()->localPosition({0.0f, 1.0f, 0.0f});
    o->transform()->localEulerAngles({0.0f, 90.0f, 0.0f});
    auto* filter = o->GetComponent<MeshFilter>();
    filter->size = {0.9f, 1.5f, 0.9f};
    filter->offset = {0.0f, 0.15f, 0.0f};
    CollectDrawList(scene_, list_);
    ASSERT_EQ(list_.items.size(), 1u);
    const DrawItem& item = list_.items[0];
    EXPECT_EQ(item.shape, PrimitiveShape::Capsule);
    // The cap's radius is half the width, 0.45, and 0.45 / 1.5 of the height is 0.3. The tolerance
    // accepts a result up to about 0.016 away.
    EXPECT_NEAR(item.capFraction, 0.3f, 1.0f / 64.0f);
    // Read from right to left: size applies first, then the offset, then the world pose. The
    // offset is thus not stretched by the size, but is scaled by the parent.
    const glm::mat4 want = o->transform()->localToWorldMatrix() * glm::translate(glm::mat4(1.0f), filter->offset) *
                           glm::scale(glm::mat4(1.0f), filter->size);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(item.model[c][r], want[c][r], 1e-5f) << c << "," << r;
    // The top of the unit capsule lands 2 x (1 + 0.15 + 0.75) above the parent.
    const glm::vec4 top = item.model * glm::vec4(0.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(top.y, 3.8f, 1e-5f);
    // The point lies on the axis of the turn, so the 90 degrees do not move it and only the
    // parent's 10 remains.
    EXPECT_NEAR(top.x, 10.0f, 1e-5f);
}

TEST_F(DrawListTest, MaterialSlotsAndTransparency) {
    // The alpha of 80 in hex is about 0.5, which makes this item transparent.
    Shape("One", "box", "#FF000080");
    GameObject* two = Shape("Two", "hex_prism");
    auto top = std::make_shared<Material>("Top");
    top->color({0, 0, 1, 1});
    auto side = std::make_shared<Material>("Side");
    auto extra = std::make_shared<Material>("Extra");
    // One material more than the two slots checked below; the surplus must not disturb side and
    // top.
    two->GetComponent<Renderer>()->sharedMaterials({side, top, extra});
    GameObject* none = Shape("None", "sphere");
    // An empty list must give a null slot instead of reading past its end, and the shape is still
    // collected.
    none->GetComponent<Renderer>()->sharedMaterials({});
    CollectDrawList(scene_, list_);
    ASSERT_EQ(list_.items.size(), 3u);
    EXPECT_EQ(list_.items[0].materials[0], list_.items[0].materials[1]) << "one material colours both parts";
    EXPECT_TRUE(list_.items[0].transparent);
    EXPECT_EQ(list_.items[1].materials[0], side.get());
    EXPECT_EQ(list_.items[1].materials[1], top.get());
    EXPECT_FALSE(list_.items[1].transparent);
    EXPECT_EQ(list_.items[2].materials[0], nullptr) << "no material: drawn white";
    EXPECT_FALSE(list_.items[2].transparent);
}

TEST_F(DrawListTest, WorldTextsWithTextAndCamerasAreGathered) {
    GameObject* unit = scene_.CreateGameObject("Unit");
    unit->transform()->localPosition({1.0f, 2.0f, 3.0f});
    GameObject* label = scene_.CreateGameObject("Label", unit->transform());
    auto* text = label->AddComponent<ui::WorldText>();
    text->text = "You";
    auto* empty = scene_.CreateGameObject("Empty")->AddComponent<ui::WorldText>();
    auto* off = scene_.CreateGameObject("Off")->AddComponent<ui::WorldText>();
    // This text is not empty, so only the disabled component can keep it out; the one before it is
    // enabled but has no text.
    off->text = "off";
    off->enabled(false);
    auto* camera = scene_.CreateGameObject("Camera")->AddComponent<Camera>();
    auto* disabled = scene_.CreateGameObject("Disabled")->AddComponent<Camera>();
    disabled->enabled(false);
    CollectDrawList(scene_, list_);
    ASSERT_EQ(list_.texts.size(), 1u);
    EXPECT_EQ(list_.texts[0].text, text);
    // Column 3 of a glm matrix is the translation. The label has no offset of its own, so the
    // unit's position comes through.
    EXPECT_EQ(glm::vec3(list_.texts[0].model[3]), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(list_.cameras, (std::vector<const Camera*>{camera}));
    (void)empty;

    // The lists keep their storage between frames.
    Shape("Box", "box");
    // Room for eight is reserved so that adding one box needs no growth; an unchanged pointer then
    // shows that collecting empties the list without giving up its storage.
    list_.items.reserve(8);
    const DrawItem* storage = list_.items.data();
    CollectDrawList(scene_, list_);
    EXPECT_EQ(list_.items.size(), 1u);
    EXPECT_EQ(list_.items.data(), storage);
}

}  // namespace
}  // namespace platform::render
