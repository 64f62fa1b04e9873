/*
 * Passes trace text to a single sink, filtered by category. Text gets through only when its
 * category is enabled and a sink is set; both live in one shared state and can be set in either
 * order. Names from a comma-separated list select the categories, and Join builds tab-separated
 * text for callers to hand to Write.
 */
#include "platform/trace/trace.h"

#include <array>

namespace platform::trace {
namespace {

struct State {
    std::array<bool, kCategoryCount> enabled{};
    Sink sink;
};

State& state() {
    static State s;
    return s;
}

// The result is a view into the caller's text, so it must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

const char* Trace::Name(Category category) {
    switch (category) {
        case Category::Audio: return "audio";
        case Category::Ui: return "ui";
        case Category::World: return "world";
    }
    return "?";
}

const char* Trace::TypeName(Category category) {
    switch (category) {
        case Category::Audio: return "Trace.audio";
        case Category::Ui: return "Trace.ui";
        case Category::World: return "Trace.world";
    }
    return "Trace.?";
}

bool Trace::FromName(std::string_view name, Category& out) {
    // Relies on the category values running from 0 without gaps; the match is exact, including
    // case.
    for (int i = 0; i < kCategoryCount; ++i) {
        auto c = static_cast<Category>(i);
        if (name == Name(c)) {
            out = c;
            return true;
        }
    }
    return false;
}

void Trace::Enable(Category category, bool enabled) { state().enabled[static_cast<std::size_t>(category)] = enabled; }

void Trace::EnableList(std::string_view list) {
    // Names are collected first and enabled after the whole list has parsed, so a bad entry throws
    // without changing any category. Categories already on stay on.
    std::vector<Category> wanted;
    if (trim(list).empty()) throw TraceError("--trace: empty category list (known: audio, ui, world)");
    std::size_t start = 0;
    // The <= lets a trailing comma produce one last empty item: "audio," is refused, while "audio,
    // ui" enables both.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = trim(list.substr(start, comma - start));
        if (item.empty()) throw TraceError("--trace: empty category in \"" + std::string(list) + "\"");
        Category c;
        if (!FromName(item, c))
            throw TraceError("--trace: unknown category \"" + std::string(item) + "\" (known: audio, ui, world)");
        wanted.push_back(c);
        start = comma + 1;
    }
    for (Category c : wanted) Enable(c);
}

void Trace::DisableAll() { state().enabled.fill(false); }

bool Trace::IsEnabled(Category category) { return state().enabled[static_cast<std::size_t>(category)]; }

bool Trace::IsActive(Category category) { return IsEnabled(category) && static_cast<bool>(state().sink); }

void Trace::SetSink(Sink sink) { state().sink = std::move(sink); }

void Trace::Write(Category category, std::string_view text) {
    // Also guards the call below, since calling an empty std::function throws.
    if (!IsActive(category)) return;
    // Copy: the sink may replace itself while it runs.
    Sink sink = state().sink;
    sink(TypeName(category), text);
}

std::string Trace::Field(std::string_view value) {
    std::string out(value);
    // Tabs separate fields and line breaks would split a record, so each becomes one space: Join
    // of "a\tb" and "c" gives two columns, "a b" and "c".
    for (char& ch : out)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
    return out;
}

std::string Trace::Join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += Field(fields[i]);
    }
    return out;
}

}  // namespace platform::trace
