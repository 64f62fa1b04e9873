#pragma once
// The console's options, set on the Console scene component (ConsoleGui::Options).

#include <cstdint>
#include <memory>

#include "platform/gui/gui.h"
#include "platform/input/key_code.h"

namespace developer_console {

struct ConsoleOptions {
    struct Colors {
        platform::gui::Color error{1, 1, 1, 1};
        platform::gui::Color warning{1, 1, 1, 1};
        platform::gui::Color log{1, 1, 1, 1};
        platform::gui::Color command{1, 1, 1, 1};
        platform::gui::Color suggestionGreyed{1, 1, 1, 1};
    };

    platform::input::KeyCode ConsoleKey = platform::input::KeyCode::BackQuote;
    float TweenTime = 0.4f;  // seconds; at or below 0.01 the window opens and closes at once
    // Rows kept in the window (the oldest go first); at least 1.
    std::int32_t MaxConsoleLines = 120;
    float LinePadding = 10.0f;  // carried, not read
    bool LogHandler = true;     // show every engine log message
    bool classicRegim = false;  // classic suggestion list instead of touch (group) mode
    // The window's styles; when none is set, the console builds its default skin.
    std::shared_ptr<platform::gui::GuiSkin> skin;
    Colors colors;
};

}  // namespace developer_console
