#pragma once
// Colour-tagged lines for the engine log: every text goes out as
// "<color=#RRGGBB>" + text + "</color>" at the method's log level.

#include <cstdint>
#include <string>
#include <string_view>

// An RGB colour for the tag; alpha is carried but never printed.
struct DbgColor {
    float r = 1, g = 1, b = 1, a = 1;
};

class Dbg {
public:
    static void Log(std::string_view message);
    static void LogYellow(std::string_view message);
    static void LogGreen(std::string_view message);
    static void LogCyan(std::string_view message);
    static void LogMagenta(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    static void Log(std::string_view message, DbgColor style);
    static void LogWarning(std::string_view message, DbgColor style);
    static void LogError(std::string_view message, DbgColor style);

    // "<color=#RRGGBB>message</color>", the hex digits upper case.
    static std::string Wrap(std::string_view message, DbgColor style);
    static std::string Wrap(std::string_view message, std::uint32_t rgb);
};
