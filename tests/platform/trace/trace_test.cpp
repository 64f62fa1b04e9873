/*
 * Checks which trace calls reach the sink, how the category list of the command line is parsed and
 * how fields are joined. Sink and enabled categories are static, so the fixture installs a sink
 * that copies each entry into its own vector and clears both afterwards.
 */
#include "platform/trace/trace.h"

#include <gtest/gtest.h>

namespace platform::trace {
namespace {

struct Line {
    std::string type, text;
    bool operator==(const Line&) const = default;
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::SetSink([this](std::string_view type, std::string_view text) {
            lines.push_back({std::string(type), std::string(text)});
        });
    }
    void TearDown() override {
        // The sink captures the fixture, so it has to go before the fixture does.
        Trace::SetSink(nullptr);
        Trace::DisableAll();
    }
    std::vector<Line> lines;
};

// "a" and "b" are dropped because audio is off at the time; enabling ui doesn't open other
// categories. Being active takes both an enabled category and a sink.
TEST_F(TraceTest, OnlyEnabledCategoriesWrite) {
    Trace::Write(Category::Audio, "a");
    Trace::Enable(Category::Ui);
    Trace::Write(Category::Audio, "b");
    Trace::Write(Category::Ui, "c");
    EXPECT_EQ(lines, (std::vector<Line>{{"Trace.ui", "c"}}));
    EXPECT_TRUE(Trace::IsActive(Category::Ui));
    Trace::SetSink(nullptr);
    EXPECT_FALSE(Trace::IsActive(Category::Ui));
    Trace::Write(Category::Ui, "d");  // no sink: nothing, no crash
}

TEST_F(TraceTest, EnableListAcceptsTheCommandLineForm) {
    Trace::EnableList(" audio , ui");
    EXPECT_TRUE(Trace::IsEnabled(Category::Audio));
    EXPECT_TRUE(Trace::IsEnabled(Category::Ui));
}

// Several lists start with a valid "audio", so the whole list must be checked before anything is
// switched on.
TEST_F(TraceTest, EnableListRejectsBadListsWithoutEnablingAnything) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "--trace: empty category list (known: audio, ui, world)"},
        {"audio,,ui", "--trace: empty category in \"audio,,ui\""},
        {"audio,", "--trace: empty category in \"audio,\""},
        {"audio,video", "--trace: unknown category \"video\" (known: audio, ui, world)"},
        {"Audio", "--trace: unknown category \"Audio\" (known: audio, ui, world)"},
    };
    for (const auto& [list, message] : cases) {
        try {
            Trace::EnableList(list);
            ADD_FAILURE() << list;
        } catch (const TraceError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_FALSE(Trace::IsEnabled(Category::Audio)) << list;
    }
}

TEST(TraceFields, JoinUsesTabsAndKeepsColumnsIntact) {
    // Tabs and newlines inside a field become spaces, so four fields give exactly three tabs; the
    // last one is there for the empty field.
    EXPECT_EQ(Trace::Join({"a b", "c\td", "e\nf", ""}), "a b\tc d\te f\t");
}

}  // namespace
}  // namespace platform::trace
