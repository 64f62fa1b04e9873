// Costs of the console's per-frame work: prefix listings, one executed line, and one GUI
// pass of a full window (every row measured twice, as the window does).

#include <benchmark/benchmark.h>

#include "developer_console/console.h"
#include "developer_console/trie.h"
#include "platform/gui/recording_gui.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"

namespace {

using developer_console::backend::Trie;
using developer_console::backend::TrieEntry;

// Keys are spread over ten groups by i % 10, so the matches grow with the trie. With 6 entries
// only group3.name3 matches; with 200, the twenty names numbered 3, 13 and so on up to 193 do.
void BM_TriePrefixListing(benchmark::State& state) {
    Trie<std::string> trie;
    for (int i = 0; i < state.range(0); ++i) {
        const std::string name = "group" + std::to_string(i % 10) + ".name" + std::to_string(i);
        trie.Add(TrieEntry<std::string>{name, name});
    }
    for (auto _ : state) {
        int n = 0;
        // Adding up the key lengths makes the loop read every entry listed, not just step over
        // them.
        for (const auto& e : trie.GetByPrefix("group3.")) n += static_cast<int>(e.Key.size());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TriePrefixListing)->Arg(6)->Arg(200);

// The store and the current GUI are process-wide and are set before Awake runs. Since gui is
// declared before console, it is also destroyed after it.
struct ConsoleSetup {
    ConsoleSetup() : gui({1280, 720}) {
        platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        platform::gui::Gui::SetCurrent(&gui);
        console.Awake();
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while gui
    // still exists.
    ~ConsoleSetup() { platform::gui::Gui::SetCurrent(nullptr); }
    platform::gui::RecordingGui gui;
    developer_console::Console console;
};

void BM_ExecuteVariableLine(benchmark::State& state) {
    ConsoleSetup s;
    for (auto _ : state) s.console.backend()->ExecuteLine("console.size 2");
}
BENCHMARK(BM_ExecuteVariableLine);

void BM_OpenWindowGuiPass(benchmark::State& state) {
    ConsoleSetup s;
    for (int i = 0; i < 120; ++i) s.console.backend()->WriteLine("row " + std::to_string(i) + " with some text");
    platform::input::InputState open;
    open.keyDown.set(static_cast<std::size_t>(platform::input::KeyCode::BackQuote));
    platform::input::Input::SetState(open);
    s.console.Tick(1.0f);
    // The key-down state lasts for one Tick. Left set, it would reach every timed Tick as a new
    // press.
    platform::input::Input::SetState({});
    for (auto _ : state) {
        s.console.Tick(0.016f);
        s.gui.RunGui([&] { s.console.OnGUI(); });
    }
}
BENCHMARK(BM_OpenWindowGuiPass);

}  // namespace

BENCHMARK_MAIN();
