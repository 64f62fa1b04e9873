/*
 * Converts an event parameter value to text or to a 32-bit integer. ToText and ToInt32 each visit
 * the variant with a function object that has one overload per alternative. The integer form also
 * uses the text form, to name a float that does not fit.
 */
#include "entity/event_game_level_parameters.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Adapters {

namespace {

struct TextForm {
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(float v) const {
        if (std::isnan(v)) return "NaN";
        if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
        char buffer[64];
        // to_chars writes no terminating zero, so the string is cut at result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }
    std::string operator()(const std::string& v) const { return v; }
};

struct Int32Form {
    int32_t operator()(int32_t v) const { return v; }
    int32_t operator()(bool v) const { return v ? 1 : 0; }
    int32_t operator()(float v) const {
        // 2.5 gives 2 and 3.5 gives 4. The test below needs double: as a float, the limit
        // 2147483647 would become 2147483648 and let that value through to the cast.
        const double rounded = std::nearbyint(static_cast<double>(v));  // default mode: halves to even
        if (!std::isfinite(rounded) || rounded < std::numeric_limits<int32_t>::min() ||
            rounded > std::numeric_limits<int32_t>::max())
            throw std::overflow_error("Value " + TextForm{}(v) + " was either too large or too small for an Int32.");
        return static_cast<int32_t>(rounded);
    }
    int32_t operator()(const std::string& v) const {
        const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        std::size_t begin = 0, end = v.size();
        while (begin < end && isBlank(v[begin])) ++begin;
        while (end > begin && isBlank(v[end - 1])) --end;
        const char* first = v.data() + begin;
        const char* last = v.data() + end;
        if (first != last && *first == '+') {  // from_chars takes only '-'
            ++first;
            // Without this "+-5" would be read as -5. Emptying the range sends it to the format
            // error below.
            if (first != last && *first == '-') first = last;
        }
        int32_t out = 0;
        const auto result = std::from_chars(first, last, out);
        // Tested before the leftovers, so "99999999999x" reports an overflow and not a wrong
        // format.
        if (result.ec == std::errc::result_out_of_range)
            throw std::overflow_error("Value \"" + v + "\" was either too large or too small for an Int32.");
        // Empty or blank text arrives with first equal to last; "1.5" arrives with result.ptr at
        // the point.
        if (first == last || result.ec != std::errc() || result.ptr != last)
            throw std::invalid_argument("Input string \"" + v + "\" was not in a correct format.");
        return out;
    }
};

}  // namespace

std::string ToText(const EventParameterValue& value) { return std::visit(TextForm{}, value); }

int32_t ToInt32(const EventParameterValue& value) { return std::visit(Int32Form{}, value); }

}  // namespace Adapters
