#include "platform/host/window/sdl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/platform/host/host_fixture.h"

namespace host_test {
namespace {

TEST_F(HostTest, AWindowWhenTheVideoDriverAllowsOneElseHeadless) {
    Scene("{}");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    options.headless = false;
    options.frames = 2;
    window = std::make_unique<host::SdlWindow>();
    const auto lines = Run();
    if (app::Application::isHeadless()) {
        // No usable video driver here: the host said why and went on headless.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("0\tWarning\t", 0), 0u);
    } else {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "2\tLog\tupdate"), 1);
    }
}

}  // namespace
}  // namespace host_test
