#pragma once
// Makes the console known to scene files:
//
//   {"type": "Console", "fields": {"consoleOptions": {
//       "ConsoleKey": "backquote", "TweenTime": 0.4, "MaxConsoleLines": 120, "LinePadding": 10,
//       "LogHandler": true, "classicRegim": false,
//       "colors": {"error": "#FF4040", "warning": "#FFEB04", "log": "#FFFFFF",
//                  "command": "#80C0FF", "suggestionGreyed": "#808080"}}}}
//
// Every member is optional (missing ones keep their defaults); keys use the names of
// platform::input::KeyName; colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1. The
// skin cannot be authored: the console builds its default skin.

namespace developer_console {

// Registers the "Console" component and its options record; call before loading a scene
// file that holds a console. Calling it again does no harm.
void RegisterConsoleComponent();

}  // namespace developer_console
