#pragma once
// Opt-in trace lines for headless runs and tests: a few categories of platform events
// (audio source calls, screens shown and hidden) written to a sink the host installs.
//
// Integration (host):
//   platform::trace::Trace::EnableList("audio,ui");     // from --trace; throws TraceError
//   platform::trace::Trace::SetSink([](std::string_view type, std::string_view text) {
//       print(frame, type, text);                       // "frame<TAB>type<TAB>text"
//   });
// The type column is "Trace.audio" or "Trace.ui". Nothing is formatted or written while a
// category is disabled or no sink is installed, so producers may call freely.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::trace {

enum class Category : std::uint32_t { Audio = 0, Ui = 1, World = 2 };
inline constexpr int kCategoryCount = 3;

class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Sink = std::function<void(std::string_view type, std::string_view text)>;

class Trace {
public:
    // "audio", "ui", "world".
    static const char* Name(Category category);
    // "Trace.audio", "Trace.ui", "Trace.world": the type column of the category's lines.
    static const char* TypeName(Category category);
    // Exact, lower-case names; false for an unknown name.
    static bool FromName(std::string_view name, Category& out);

    static void Enable(Category category, bool enabled = true);
    // A comma-separated list as given on the command line ("audio,ui"). Blanks around the
    // names are ignored; an empty list, an empty item or an unknown name throws TraceError
    // and changes nothing.
    static void EnableList(std::string_view list);
    static void DisableAll();
    static bool IsEnabled(Category category);
    // Enabled and a sink installed: the producer should build its line.
    static bool IsActive(Category category);

    // nullptr / empty function removes the sink.
    static void SetSink(Sink sink);

    // Writes one line when the category is active. Producers join their fields with Field().
    static void Write(Category category, std::string_view text);

    // Fields of a line are separated by tabs; tabs and line breaks inside a field would
    // break the columns, so they become blanks.
    static std::string Field(std::string_view value);
    static std::string Join(const std::vector<std::string>& fields);
};

}  // namespace platform::trace
