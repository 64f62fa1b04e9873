/*
 * Parses JSON text into a document and lists the numbers too large for a double, with their
 * places, instead of stopping at the first. ParseJsonText finds them in a scan of its own,
 * overwrites them with null in a copy and runs the library's event parser over it. Builder turns
 * the events into the document and recognises the planted nulls by byte position, using a counter
 * shared with the input iterator. The Describe functions then turn a place and an overflow into
 * message text.
 */
#include "platform/assets/json_text.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

namespace platform::assets {
namespace {

// A byte range that holds for both the original and the patched text, since patching keeps all
// offsets.
struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The JSON number grammar: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
bool IsJsonNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (i >= t.size() || !IsDigit(t[i])) return false;
    // A leading 0 must stand alone: for "01" the scan stops at the 1, and the length check at the
    // end rejects the token.
    if (t[i] == '0') {
        ++i;
    } else {
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (i >= t.size() || !IsDigit(t[i])) return false;
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !IsDigit(t[i])) return false;
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    return i == t.size();
}

// Where the first significant digit stands: the value is below 1 when this is <= 0. Only
// asked for numbers a double cannot hold, to tell too large from too small.
long long DecimalMagnitude(std::string_view t) {
    std::size_t i = t.empty() || t[0] != '-' ? 0 : 1;
    long long intDigits = 0;
    bool seenNonZero = false;
    while (i < t.size() && IsDigit(t[i])) {
        if (t[i] != '0') seenNonZero = true;
        // Leading zeros are not counted, so "0.5" has no integer digits here and its magnitude
        // comes out as 0.
        if (seenNonZero) ++intDigits;
        ++i;
    }
    long long leadingFractionZeros = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            if (!seenNonZero) {
                if (t[i] == '0') ++leadingFractionZeros;
                else seenNonZero = true;
            }
            ++i;
        }
    }
    // Zero stays zero whatever its exponent, so "0e999" returns before the exponent is read and
    // cannot pass for too large.
    if (!seenNonZero) return std::numeric_limits<long long>::min();  // zero
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        constexpr long long kCap = 1000000000;  // far past any double, safe from overflow
        while (i < t.size() && IsDigit(t[i])) {
            // Once the cap is reached further digits are read but not added, which keeps the
            // exponent below 10^10 and the final sum within range.
            if (exponent < kCap) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    // "1e400" gives 1 + 400 = 401, too large; "0.001e-400" gives -2 - 400 = -402, too small.
    return (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
}

bool OverflowsDouble(std::string_view token) {
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)end;
    // from_chars reports the same error for too large and too small, so the magnitude decides.
    // 1e-400 is not an overflow and stays in the text as written.
    return ec == std::errc::result_out_of_range && DecimalMagnitude(token) > 0;
}

// The numbers of the text that a double cannot hold, outside strings and comments. Text
// that is not JSON may be misread here; the parse that follows reports it either way.
std::vector<Span> FindOverflows(std::string_view text, bool comments) {
    std::vector<Span> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string and digits inside strings are not patched.
            ++i;
            while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            ++i;
        } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '-' || IsDigit(c)) {
            // Takes the longest run of number characters and judges it whole: "1e400-5" is not a
            // JSON number, so the parser meets it unchanged.
            std::size_t j = i + 1;
            while (j < n && (IsDigit(text[j]) || text[j] == '.' || text[j] == 'e' || text[j] == 'E' || text[j] == '+' ||
                             text[j] == '-'))
                ++j;
            const std::string_view token = text.substr(i, j - i);
            // Spans come out in ascending order without overlap, which lets Builder match them
            // with one forward index.
            if (IsJsonNumber(token) && OverflowsDouble(token)) out.push_back({i, j - i});
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// Walks the text and counts how far the parser has read, so that events can be placed.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*consumed_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    // Kept outside the iterator so that copies share one count, which Builder reads during its
    // callbacks.
    std::size_t* consumed_;
};

void LineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    line = 1;
    std::size_t lineStart = 0;
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

// Builds the document from the parser's events (as the library's own builder does) and
// knows the place of every value it adds.
class Builder {
public:
    // `original` is the text as written (the parsed one may have numbers written over).
    Builder(Json& root, std::string_view original, const std::size_t& consumed, const std::vector<Span>& overflows,
            std::vector<JsonOverflow>* found, std::size_t maxDepth)
        : root_(root),
          original_(original),
          consumed_(consumed),
          overflows_(overflows),
          found_(found),
          maxDepth_(maxDepth) {}

    // For "[1e400]" the parser reads "[null ]": after the literal consumed_ is 5, and 5 - 4 = 1 is
    // where the span starts. A null written in the text itself matches no span and leaves next_
    // alone.
    bool null() {
        // An overflowing number was written over with "null" padded to its length, so the
        // literal ends four bytes after the number began.
        if (next_ < overflows_.size() && consumed_ >= 4 && overflows_[next_].start == consumed_ - 4) {
            const Span& span = overflows_[next_++];
            if (found_) {
                JsonOverflow o;
                // Must come before Add, while the size of an enclosing array is still the index
                // this null will take.
                o.where = PlaceOfNext();
                o.token = std::string(original_.substr(span.start, span.length));
                LineAndColumn(original_, span.start, o.line, o.column);
                found_->push_back(std::move(o));
            }
        }
        Add(Json(nullptr));
        return true;
    }
    bool boolean(bool v) {
        Add(Json(v));
        return true;
    }
    bool number_integer(Json::number_integer_t v) {
        Add(Json(v));
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        Add(Json(v));
        return true;
    }
    bool number_float(Json::number_float_t v, const std::string&) {
        Add(Json(v));
        return true;
    }
    bool string(std::string& v) {
        Add(Json(std::move(v)));
        return true;
    }
    // Part of the library's event interface; JSON text has no binary values.
    bool binary(Json::binary_t& v) {
        Add(Json::binary(std::move(v)));
        return true;
    }
    bool start_object(std::size_t) { return Open(Json::object()); }
    // The key waits at its level until the value arrives and stays while that value is an open
    // container, because PlaceOfNext reads it too.
    bool key(std::string& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        std::string message = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto pos = message.find("] "); message.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            message.erase(0, pos + 2);
        error_ = std::move(message);
        // Returning false ends the parse, and ParseJsonText then throws with the stored message.
        return false;
    }

    const std::string& error() const { return error_; }

private:
    Json* Add(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        // A repeated key finds the existing member, so the later value replaces the earlier one.
        Json& slot = top[keys_.back()];
        slot = std::move(value);
        return &slot;
    }

    bool Open(Json container) {
        // With a limit of 2, "[[[" is refused at the third bracket, when two containers are open.
        // consumed_ is 3 by then, so offset 2 is reported as column 3.
        if (stack_.size() >= maxDepth_) {
            std::size_t line = 0, column = 0;
            LineAndColumn(original_, consumed_ == 0 ? 0 : consumed_ - 1, line, column);
            error_ = "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": arrays and objects nest deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        Json* added = Add(std::move(container));
        stack_.push_back(added);
        // One key slot per open container, pushed and popped together with stack_; the slot of an
        // array stays empty.
        keys_.emplace_back();
        return true;
    }

    bool Close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    // The place the next value added will take.
    Json::json_pointer PlaceOfNext() const {
        // At the number in {"a": [7, {"b": 1e400}]} the levels are an object at key a, an array of
        // size 2 and an object at key b, which gives /a/1/b.
        Json::json_pointer where;
        for (std::size_t i = 0; i < stack_.size(); ++i) {
            const Json& level = *stack_[i];
            const bool last = i + 1 == stack_.size();
            if (level.is_array()) {
                // An open child is the last element; the next value goes after them all.
                where /= last ? level.size() : level.size() - 1;
            } else {
                where /= keys_[i];
            }
        }
        return where;
    }

    Json& root_;
    std::string_view original_;
    const std::size_t& consumed_;
    const std::vector<Span>& overflows_;
    std::size_t next_ = 0;
    std::vector<JsonOverflow>* found_;
    std::size_t maxDepth_;
    // Pointers into the document being built. They hold because values go only into the innermost
    // open container: an outer one does not grow, and so does not move its open child, until that
    // child is closed.
    std::vector<Json*> stack_;
    std::vector<std::string> keys_;
    std::string error_;
};

// Taken by value because the loop empties the pointer from the back; the return puts the tokens in
// root-first order.
std::vector<std::string> Tokens(Json::json_pointer where) {
    std::vector<std::string> tokens;
    while (!where.empty()) {
        tokens.push_back(where.back());
        where.pop_back();
    }
    return {tokens.rbegin(), tokens.rend()};
}

// Null in gives null out, so lookups can be chained without checks. An array token must be
// entirely a number and within bounds.
const Json* Child(const Json* node, const std::string& token) {
    if (!node) return nullptr;
    if (node->is_object()) {
        auto it = node->find(token);
        return it == node->end() ? nullptr : &*it;
    }
    if (node->is_array()) {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
        if (ec != std::errc{} || end != token.data() + token.size() || index >= node->size()) return nullptr;
        return &(*node)[index];
    }
    return nullptr;
}

// A missing, non-string or empty name falls back to the index, as in "#2".
std::string ObjectName(const Json* object, const std::string& index) {
    if (object && object->is_object()) {
        auto it = object->find("name");
        if (it != object->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return it->get<std::string>();
    }
    return "#" + index;
}

}  // namespace

Json ParseJsonText(std::string_view text, const JsonTextOptions& options, std::vector<JsonOverflow>* overflows) {
    const std::vector<Span> spans = FindOverflows(text, options.allowComments);
    std::string patched;
    std::string_view input = text;
    if (!spans.empty()) {
        patched.assign(text);
        // The padding keeps later bytes at their offsets, so lines and columns still fit the
        // original. The subtraction cannot wrap: even a short overflowing number such as 1e309 has
        // 5 characters and becomes null plus one space.
        for (const Span& s : spans) patched.replace(s.start, s.length, "null" + std::string(s.length - 4, ' '));
        input = patched;
    }
    Json root;
    std::size_t consumed = 0;
    Builder builder(root, text, consumed, spans, overflows, options.maxDepth);
    // The true demands that nothing but whitespace, or comments if allowed, follows the value. The
    // comment option must match the one given to FindOverflows, or the two would disagree on what
    // is a number.
    const bool ok = Json::sax_parse(CountingIterator(input.data(), &consumed),
                                    CountingIterator(input.data() + input.size(), &consumed), &builder,
                                    nlohmann::detail::input_format_t::json, true, options.allowComments);
    if (!ok) throw JsonTextError(builder.error().empty() ? "not valid JSON" : builder.error());
    return root;
}

// Splits a place into object path, component and field. With a root named Root, an unnamed child
// and a component of type Mover, /objects/0/children/2/components/1/fields/speed/0 becomes
// "Root/#2: Mover: speed[0]" when speed is an array.
std::string DescribeJsonPlace(const Json& document, const Json::json_pointer& where) {
    const std::vector<std::string> tokens = Tokens(where);
    std::string objectPath, component, field;
    const Json* node = &document;
    std::size_t i = 0;
    const bool scene = document.is_object() && (document.contains("objects") || document.contains("object"));
    const bool config = !scene && document.is_object() && document.contains("type");
    if (scene && !tokens.empty()) {
        if (tokens[0] == "objects" && tokens.size() > 1) {
            node = Child(Child(node, "objects"), tokens[1]);
            objectPath = ObjectName(node, tokens[1]);
            i = 2;
        } else if (tokens[0] == "object") {
            node = Child(node, "object");
            objectPath = ObjectName(node, "0");
            i = 1;
        }
        if (!objectPath.empty()) {
            // Requires an index after "children"; a place that ends at the member itself is left
            // to the field loop.
            while (i + 1 < tokens.size() && tokens[i] == "children") {
                node = Child(Child(node, "children"), tokens[i + 1]);
                objectPath += "/" + ObjectName(node, tokens[i + 1]);
                i += 2;
            }
            if (i + 1 < tokens.size() && tokens[i] == "components") {
                node = Child(Child(node, "components"), tokens[i + 1]);
                const Json* type = Child(node, "type");
                component = type && type->is_string() ? type->get<std::string>() : "components[" + tokens[i + 1] + "]";
                i += 2;
                if (i < tokens.size() && tokens[i] == "fields") {
                    node = Child(node, "fields");
                    ++i;
                }
            }
        }
    } else if (config && !tokens.empty() && tokens[0] == "fields") {
        node = Child(node, "fields");
        i = 1;
    }
    // Whatever was not taken above becomes the field. In a document of no known kind that is the
    // whole place: /a/1 gives "a[1]" when a is an array.
    for (; i < tokens.size(); ++i) {
        if (node && node->is_array()) {
            field += "[" + tokens[i] + "]";
        } else {
            if (!field.empty()) field += '.';
            field += tokens[i];
        }
        node = Child(node, tokens[i]);
    }
    std::string out;
    for (const std::string* part : {&objectPath, &component, &field}) {
        // Empty parts add no separator, and the place of the document itself gives an empty
        // string.
        if (part->empty()) continue;
        if (!out.empty()) out += ": ";
        out += *part;
    }
    return out;
}

std::string DescribeOverflow(const JsonOverflow& overflow) {
    return "the number " + overflow.token + " is out of range (line " + std::to_string(overflow.line) + ", column " +
           std::to_string(overflow.column) + ")";
}

}  // namespace platform::assets
