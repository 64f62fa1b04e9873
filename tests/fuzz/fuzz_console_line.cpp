// Lines typed into the developer console (one per input line): the backend parses and runs
// them against its built-ins, a command and a variable of every type, and nothing breaks.
// Each input gets a console of its own, so that whatever one leaves behind is a leak.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "developer_console/console.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using developer_console::Console;
    static const bool once = [] {
        platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        return true;
    }();
    (void)once;
    platform::scene::Scene scene("Console fuzz");
    scene.CreateGameObject("DeveloperConsole")->AddComponent<Console>();
    int owner = 0;
    Console::AddVariable<bool>(
        "fuzz.flag", "", [](bool) {}, &owner);
    Console::AddVariable<std::int32_t>(
        "fuzz.count", "", [](std::int32_t) {}, &owner);
    Console::AddVariable<float>(
        "fuzz.scale", "", [](float) {}, &owner);
    Console::AddVariable<double>(
        "fuzz.ratio", "", [](double) {}, &owner);
    Console::AddVariable<std::string>(
        "fuzz.name", "", [](std::string) {}, &owner);
    Console::AddCommand("fuzz.echo", "", &owner, [](const std::vector<std::string>& words) {
        for (const auto& w : words) Console::WriteLine(w);
    });
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; lines < 16 && start <= text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        Console::ExecuteLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}
