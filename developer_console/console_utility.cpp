/*
 * Builds colour tags and fixed-width table lines as strings and passes finished lines to the
 * console. The table printers gather their sizes and texts into lists, let TableRow or TableTitles
 * lay out the line, and send the result through Print to Console::WriteLine. Column widths are
 * counted in code points rather than bytes, so accented letters do not shift the layout.
 */
#include "developer_console/console_utility.h"

#include <algorithm>
#include <cmath>

#include "developer_console/console.h"
#include "platform/gui/rich_text.h"

namespace developer_console {

// TableRow and TableTitles clear this buffer, fill it and return a copy, so a returned line
// survives the next call. Texts passed to them must not be views into it.
std::string ConsoleUtility::sb;

namespace {

// Text cut to at most `count` code points.
std::string_view Cut(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // Steps over whole characters, so a cut does not land inside a multi-byte one: "añb" cut to 2
    // keeps three bytes, "añ".
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) platform::gui::DecodeUtf8(text, pos);
    return text.substr(0, pos);
}

// The count is signed so that a negative difference adds nothing instead of turning into a huge
// unsigned length.
void AppendBlanks(std::string& out, long long count) {
    if (count > 0) out.append(static_cast<std::size_t>(count), ConsoleUtility::SPACE);
}

// A negative width counts as zero, which leaves the column empty.
std::size_t Size(int s) { return s > 0 ? static_cast<std::size_t>(s) : 0; }

}  // namespace

std::string ConsoleUtility::ToHex(const platform::gui::Color& color) {
    auto channel = [](float v) {
        // std::clamp lets NaN through, and converting NaN to int is undefined, so it is made 0
        // first.
        if (std::isnan(v)) v = 0.0f;
        const double scaled = static_cast<double>(std::clamp(v, 0.0f, 1.0f)) * 255.0;
        return static_cast<int>(std::nearbyint(scaled));  // the default rounding mode: half to even
    };
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "<color=#";
    for (int c : {channel(color.r), channel(color.g), channel(color.b)}) {
        // High digit first: a channel of 0.5 scales to 127.5, rounds to 128 and is written as
        // "80". Alpha is not written.
        out.push_back(kDigits[(c >> 4) & 0xF]);
        out.push_back(kDigits[c & 0xF]);
    }
    out.push_back('>');
    return out;
}

// `color` is the complete opening tag, as ToHex returns it, not a bare colour value.
std::string ConsoleUtility::WrapInColor(std::string_view color, std::string_view value) {
    std::string out(color);
    out.append(value);
    out.append("</color>");
    return out;
}

int ConsoleUtility::WrapInColor(std::string_view color, std::string_view value, std::string& result) {
    result = WrapInColor(color, value);
    // The tags count towards the length: "hi" in a ToHex tag gives 15 + 2 + 8 = 25.
    return static_cast<int>(platform::gui::CountCodePoints(result));
}

std::string ConsoleUtility::DeNewLine(std::string_view message) {
    std::string out;
    for (char c : message) {
        if (c == '\n') out.append(COLUMN_SEPARATOR);
        else out.push_back(c);
    }
    return out;
}

void ConsoleUtility::Print(const std::string& line) { Console::WriteLine(line); }

void ConsoleUtility::RegisterCommand(const std::string& name, const std::string& description, const void* owner,
                                     std::function<void(const std::vector<std::string>&)> callback) {
    Console::AddCommand(name, description, owner, std::move(callback));
}

// Each text is cut or padded to its size, with separators around it: sizes {4, 4} with "ab" and
// "abcdef" give " | ab   | abcd | ". The shorter list decides how many columns appear.
std::string ConsoleUtility::TableRow(const std::vector<int>& sizes, const std::vector<std::string_view>& columns) {
    sb.clear();
    for (std::size_t i = 0; i < columns.size() && i < sizes.size(); ++i) {
        sb.append(COLUMN_SEPARATOR);
        const std::string_view cut = Cut(columns[i], Size(sizes[i]));
        sb.append(cut);
        AppendBlanks(
            sb, static_cast<long long>(Size(sizes[i])) - static_cast<long long>(platform::gui::CountCodePoints(cut)));
    }
    sb.append(COLUMN_SEPARATOR);
    return sb;
}

std::string ConsoleUtility::TableTitles(const std::vector<int>& sizes, const std::vector<std::string_view>& titles) {
    sb.clear();
    AppendBlanks(sb, static_cast<long long>(COLUMN_SEPARATOR.size()));
    for (std::size_t i = 0; i < titles.size() && i < sizes.size(); ++i) {
        const std::string_view cut = Cut(titles[i], Size(sizes[i]));
        const long long n = static_cast<long long>(platform::gui::CountCodePoints(cut));
        // The free width is split between both sides: size 8 with "Name" leaves 4, so 2 blanks go
        // before and 2 after.
        const long long p = (static_cast<long long>(Size(sizes[i])) - n) / 2;
        AppendBlanks(sb, p);
        sb.append(cut);
        AppendBlanks(sb, p);
        // Stands in for the separator of a row, so it must change along with the length of
        // COLUMN_SEPARATOR.
        AppendBlanks(sb, 3);
    }
    return sb;
}

// The texts need to live only for the call, because TableRow returns a string of its own.
void ConsoleUtility::PrintTableRow(int size, std::string_view c1, std::string_view c2) {
    Print(TableRow({size, size}, {c1, c2}));
}
void ConsoleUtility::PrintTableRow(int size, std::string_view c1, std::string_view c2, std::string_view c3) {
    Print(TableRow({size, size, size}, {c1, c2, c3}));
}
void ConsoleUtility::PrintTableRowIndividualSize(int s1, int s2, std::string_view c1, std::string_view c2) {
    Print(TableRow({s1, s2}, {c1, c2}));
}
void ConsoleUtility::PrintTableRowIndividualSize(int s1, int s2, int s3, std::string_view c1, std::string_view c2,
                                                 std::string_view c3) {
    Print(TableRow({s1, s2, s3}, {c1, c2, c3}));
}
void ConsoleUtility::PrintTableTitles(int size, std::string_view t1, std::string_view t2) {
    Print(TableTitles({size, size}, {t1, t2}));
}
void ConsoleUtility::PrintTableTitles(int size, std::string_view t1, std::string_view t2, std::string_view t3) {
    Print(TableTitles({size, size, size}, {t1, t2, t3}));
}
void ConsoleUtility::PrintTableTitlesIndividualSize(int s1, int s2, std::string_view t1, std::string_view t2) {
    Print(TableTitles({s1, s2}, {t1, t2}));
}
// Sizes and texts are matched by position, `s1` with `t1` and so on.
void ConsoleUtility::PrintTableTitlesIndividualSize(int s1, int s2, int s3, std::string_view t1, std::string_view t2,
                                                    std::string_view t3) {
    Print(TableTitles({s1, s2, s3}, {t1, t2, t3}));
}

}  // namespace developer_console
