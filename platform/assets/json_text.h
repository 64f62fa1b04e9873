#pragma once
// Reading JSON text for data files and stored values, stricter and more forgiving than the
// library's own parse where it matters:
//   - a number too large for a double (1e400) does not fail the whole text: it reads as
//     null and is listed with its place, so the caller can report that one value;
//   - arrays and objects nest at most kMaxJsonDepth deep (deeper text is refused before
//     anything recursive sees it);
//   - every syntax error carries its line and column.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/assets.h"

namespace platform::assets {

// How deep arrays and objects may nest in any JSON text read here. A scene object sits two
// levels below its parent ("children": [ {...} ]), so this allows hierarchies of about 500
// levels.
inline constexpr std::size_t kMaxJsonDepth = 1000;

// A number that does not fit in a double.
struct JsonOverflow {
    Json::json_pointer where;  // the value's place in the document ("/fields/speed")
    std::string token;         // the number as written
    std::size_t line = 0;      // 1-based
    std::size_t column = 0;    // 1-based, in bytes
};

// Text that is not JSON: `what()` is "line L, column C: problem".
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonTextOptions {
    bool allowComments = false;  // "//" and "/* */" between values
    std::size_t maxDepth = kMaxJsonDepth;
};

// Parses the whole text; numbers out of range read as null and are appended to `overflows`
// (when given) in document order. Throws JsonTextError.
Json ParseJsonText(std::string_view text, const JsonTextOptions& options = {},
                   std::vector<JsonOverflow>* overflows = nullptr);

// The place of a value in a data file as the loaders name it: "object path: component:
// field" for scenes and templates ("World/Tile: GexaTile: _cost"), the field path for
// configs ("gameLevels[2].reusable"), the plain path otherwise.
std::string DescribeJsonPlace(const Json& document, const Json::json_pointer& where);

// "the number 1e400 is out of range (line 3, column 17)"
std::string DescribeOverflow(const JsonOverflow& overflow);

}  // namespace platform::assets
