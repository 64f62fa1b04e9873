/*
 * Compares ComponentScan, which looks up several component types of an object in one call, with
 * GetComponent for each type. The result has one pointer per requested type, null where the object
 * has no such component.
 */
#include "platform/scene/component_scan.h"

#include <gtest/gtest.h>

namespace platform::scene {
namespace {

struct Shape : Component {};
struct Round : Shape {};  // derived: counts as a Shape
struct Label : Component {};
struct Other : Component {};

TEST(ComponentScan, FindsTheFirstOfEachTypeDerivedOnesIncluded) {
    Scene scene;
    ComponentScan<Shape, Label> scan;
    GameObject* a = scene.CreateGameObject("A");
    a->AddComponent<Other>();
    Round* round = a->AddComponent<Round>();
    // A second match placed after the Round: the scan has to keep the first one and not overwrite
    // it.
    a->AddComponent<Shape>();
    Label* label = a->AddComponent<Label>();
    GameObject* b = scene.CreateGameObject("B");
    b->AddComponent<Other>();
    // Twice each, so that the second pass goes through the classified types.
    for (int pass = 0; pass < 2; ++pass) {
        auto [shape, text] = scan.Scan(*a);
        EXPECT_EQ(shape, round) << "in component order, as GetComponent";
        EXPECT_EQ(shape, a->GetComponent<Shape>());
        EXPECT_EQ(text, label);
        auto [none, nothing] = scan.Scan(*b);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(nothing, nullptr);
    }
}

}  // namespace
}  // namespace platform::scene
