#include <gtest/gtest.h>

#include "platform/scene/registry.h"
#include "tests/gameplay/support/gameplay_fixture.h"

// Every gameplay component can be named by scene and template files.
TEST(GameplayRegistration, EveryComponentIsRegistered) {
    gameplay_test::GameplayFixture fixture;
    for (const char* name :
         {"Gexa", "GexaHelper", "Unit", "Player", "Enemy", "Shop", "Finish", "Castle", "AllocateRes", "Resource",
          "PathFollower", "Vibro", "CurvedShaderTester", "CreateObj", "Joystick", "MeshFilter", "Camera"})
        EXPECT_TRUE(platform::scene::ComponentRegistry::IsRegistered(name)) << name;
}
