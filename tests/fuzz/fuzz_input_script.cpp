// Input scripts: any text parses or is refused with one whole "file:line: problem"
// message, and nothing breaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto script = platform::input::ParseInputScript(text, "fuzz.txt");
        for (std::size_t i = 1; i < script.events.size(); ++i)
            if (script.events[i].frame < script.events[i - 1].frame) std::abort();  // frames never go down
    } catch (const platform::input::InputScriptError& e) {
        const std::string message = e.what();
        // One C string, whole, that names the file.
        if (std::strlen(e.what()) != message.size() || message.rfind("fuzz.txt:", 0) != 0) std::abort();
    }
    return 0;
}
