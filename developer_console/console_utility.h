#pragma once
// Text helpers of the console: colour tags, table lines and printing through the console.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/gui/gui.h"

namespace developer_console {

class ConsoleUtility {
public:
    static constexpr std::string_view COLUMN_SEPARATOR = " | ";
    static constexpr char SPACE = ' ';
    // Shared by the table helpers, so they are not re-entrant.
    static std::string sb;

    // "<color=#RRGGBB>": channels clamped to 0..1, scaled by 255, rounded half to even.
    static std::string ToHex(const platform::gui::Color& color);
    static std::string WrapInColor(std::string_view color, std::string_view value);
    // Builds the same text into `result` and answers its length in characters.
    static int WrapInColor(std::string_view color, std::string_view value, std::string& result);
    // Every line feed replaced by COLUMN_SEPARATOR.
    static std::string DeNewLine(std::string_view message);

    // Console::WriteLine of the line.
    static void Print(const std::string& line);
    template <typename T>
    static void Print(const T& value) {
        Print(ToText(value));
    }
    static void RegisterCommand(const std::string& name, const std::string& description, const void* owner,
                                std::function<void(const std::vector<std::string>&)> callback);

    static void PrintTableRow(int columnSize, std::string_view c1, std::string_view c2);
    static void PrintTableRow(int columnSize, std::string_view c1, std::string_view c2, std::string_view c3);
    static void PrintTableRowIndividualSize(int s1, int s2, std::string_view c1, std::string_view c2);
    static void PrintTableRowIndividualSize(int s1, int s2, int s3, std::string_view c1, std::string_view c2,
                                            std::string_view c3);
    static void PrintTableTitles(int columnSize, std::string_view t1, std::string_view t2);
    static void PrintTableTitles(int columnSize, std::string_view t1, std::string_view t2, std::string_view t3);
    static void PrintTableTitlesIndividualSize(int s1, int s2, std::string_view t1, std::string_view t2);
    static void PrintTableTitlesIndividualSize(int s1, int s2, int s3, std::string_view t1, std::string_view t2,
                                               std::string_view t3);

    // The text lines these helpers build (what Print would receive).
    static std::string TableRow(const std::vector<int>& sizes, const std::vector<std::string_view>& columns);
    static std::string TableTitles(const std::vector<int>& sizes, const std::vector<std::string_view>& titles);

private:
    template <typename T>
    static std::string ToText(const T& value) {
        if constexpr (std::is_convertible_v<T, std::string>) return std::string(value);
        else if constexpr (std::is_arithmetic_v<T>) return std::to_string(value);
        else return value.ToString();
    }
};

}  // namespace developer_console
