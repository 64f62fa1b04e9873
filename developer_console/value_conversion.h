#pragma once
// Text to value conversion for console parameters. It does not depend on the locale and is
// strict: an integer is an optional sign and digits in range; a float uses "." as decimal
// separator (an exponent is allowed) and must be finite; nothing may follow the number, so
// "12abc" and "1,5" fail. A boolean is "0", "1", "true" or "false" (letter case ignored).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace developer_console {

enum class ValueType { Bool, Int32, Float, Double, String };

using ConsoleValue = std::variant<bool, std::int32_t, float, double, std::string>;

// "bool", "int", "float", "double", "string".
const char* TypeName(ValueType type);

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throw ConversionError with a message naming the text and the type.
bool ParseBool(std::string_view text);
std::int32_t ParseInt32(std::string_view text);
float ParseFloat(std::string_view text);
double ParseDouble(std::string_view text);
ConsoleValue ConvertValue(std::string_view text, ValueType type);

template <typename T>
constexpr ValueType ValueTypeOf() {
    if constexpr (std::is_same_v<T, bool>) return ValueType::Bool;
    else if constexpr (std::is_same_v<T, std::int32_t>) return ValueType::Int32;
    else if constexpr (std::is_same_v<T, float>) return ValueType::Float;
    else if constexpr (std::is_same_v<T, double>) return ValueType::Double;
    else {
        static_assert(std::is_same_v<T, std::string>, "console values are bool, int32, float, double or string");
        return ValueType::String;
    }
}

template <typename T>
T ConvertTo(std::string_view text) {
    return std::get<T>(ConvertValue(text, ValueTypeOf<T>()));
}

}  // namespace developer_console
