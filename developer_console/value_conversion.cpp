/*
 * Turns console text into typed values, or throws ConversionError with a message built from the
 * quoted text and the type's name. ConvertValue picks a parser by ValueType and wraps its result
 * in the variant, while ParseFloat and ParseDouble share one template. The parsers keep no state
 * between calls and judge the whole text, so a valid start with something left over still fails.
 */
#include "developer_console/value_conversion.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace developer_console {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Being noreturn lets ParseBool end on a call to it without a return value. The parts join into
// messages such as "12abc" is not a valid int, quotes included.
[[noreturn]] void Fail(std::string_view text, const char* what, ValueType type) {
    throw ConversionError(Quoted(text) + " " + what + " " + TypeName(type));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops one leading '+' that starts a number ("+5", "+.5"); from_chars does not take it.
std::string_view WithoutPlus(std::string_view text) {
    // The second character is checked so that "+-5" keeps its plus and from_chars then refuses it;
    // dropping the sign blindly would read it as -5.
    if (text.size() >= 2 && text[0] == '+' && (IsDigit(text[1]) || text[1] == '.')) return text.substr(1);
    return text;
}

template <typename F>
F ParseFloating(std::string_view text, ValueType type) {
    const std::string_view body = WithoutPlus(text);
    // from_chars also reads "inf" and "nan"; only digits, a point and an exponent are taken.
    bool hasDigit = false;
    for (char c : body) {
        if (IsDigit(c)) hasDigit = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') Fail(text, "is not a valid", type);
    }
    if (!hasDigit) Fail(text, "is not a valid", type);
    F value{};
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) Fail(text, "is out of range for", type);
    // The character loop lets "1.5.2" and "1e" through, since it looks at characters one by one.
    // from_chars stops early on both, so end falls short of the text's end.
    if (ec != std::errc() || end != body.data() + body.size()) Fail(text, "is not a valid", type);
    if (!std::isfinite(value)) Fail(text, "is not a finite", type);
    return value;
}

}  // namespace

const char* TypeName(ValueType type) {
    switch (type) {
        case ValueType::Bool: return "bool";
        case ValueType::Int32: return "int";
        case ValueType::Float: return "float";
        case ValueType::Double: return "double";
        case ValueType::String: return "string";
    }
    return "value";
}

bool ParseBool(std::string_view text) {
    if (text == "0") return false;
    if (text == "1") return true;
    // Only the letters A to Z of the text are folded, so word must be given in lower case.
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    Fail(text, "is not a valid", ValueType::Bool);
}

std::int32_t ParseInt32(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) Fail(text, "is not a valid", ValueType::Int32);
    for (char c : body)
        if (!IsDigit(c)) Fail(text, "is not a valid", ValueType::Int32);
    std::int64_t value = 0;
    for (char c : body) {
        value = value * 10 + (c - '0');
        // Checked after each digit so that the 64-bit value cannot overflow, however long the text
        // is. The bound is one above the largest int because the sign is not applied yet and
        // "-2147483648" must pass.
        if (value > 2147483648LL) Fail(text, "is out of range for", ValueType::Int32);
    }
    if (negative) value = -value;
    // The same digits without a minus, "2147483648", pass the loop and are refused here.
    if (value > 2147483647LL || value < -2147483648LL) Fail(text, "is out of range for", ValueType::Int32);
    return static_cast<std::int32_t>(value);
}

float ParseFloat(std::string_view text) { return ParseFloating<float>(text, ValueType::Float); }
double ParseDouble(std::string_view text) { return ParseFloating<double>(text, ValueType::Double); }

ConsoleValue ConvertValue(std::string_view text, ValueType type) {
    // Each parser returns exactly the type of the alternative the variant should hold, which
    // std::get in ConvertTo relies on.
    switch (type) {
        case ValueType::Bool: return ParseBool(text);
        case ValueType::Int32: return ParseInt32(text);
        case ValueType::Float: return ParseFloat(text);
        case ValueType::Double: return ParseDouble(text);
        case ValueType::String: return std::string(text);
    }
    // Reached only with a value that is none of the enumerators, such as one cast from an integer.
    throw ConversionError("unknown value type");
}

}  // namespace developer_console
