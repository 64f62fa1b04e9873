/*
 * Describes the console component and its options to the platform's registries, so that JSON
 * values can be read into them and written back. Colours and the toggle key get hand-written
 * readers and writers, while the plain options are registered by member pointer. The readers
 * report bad input through the context and leave the target as it was. Registration runs from the
 * inside out: the colours record, the options that hold it, then the component that holds the
 * options.
 */
#include "developer_console/console_registration.h"

#include "developer_console/console.h"
#include "platform/gui/rich_text.h"
#include "platform/scene/registry.h"

namespace developer_console {

using platform::assets::Json;
using platform::assets::ReadContext;
using platform::assets::WriteContext;
using platform::gui::Color;

namespace {

// Accepts a colour string or an array of three or four numbers. Every failing path reports an
// error and returns before `out` is assigned, so the earlier colour stays.
void ReadColor(const Json& value, Color& out, ReadContext& context) {
    if (value.is_string()) {
        if (auto c = platform::gui::ParseColorValue(value.get<std::string>())) {
            out = *c;
            return;
        }
        context.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + value.get<std::string>() + "\"");
        return;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // The numbers are gathered here first, so an array that fails halfway changes nothing in
        // `out`. Alpha starts at 1, so [1, 0, 0] reads as opaque red.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) {
                context.Error("expected numbers in the colour array");
                return;
            }
            v[i] = value[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return;
    }
    context.Error(std::string("expected a colour, got ") + platform::assets::JsonTypeName(value));
}

// Writes four numbers whatever form was read, so a colour authored as "#FF0000" comes back as [1,
// 0, 0, 1], which ReadColor also accepts.
Json WriteColor(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

template <class Record>
auto ColorField(Color Record::*member) {
    // Both lambdas capture the member pointer by value, so they stay usable after this function
    // returns.
    return std::make_pair(std::function<void(Record&, const Json&, ReadContext&)>(
                              [member](Record& r, const Json& v, ReadContext& c) { ReadColor(v, r.*member, c); }),
                          std::function<Json(const Record&, WriteContext&)>(
                              [member](const Record& r, WriteContext&) { return WriteColor(r.*member); }));
}

}  // namespace

void RegisterConsoleComponent() {
    using Colors = ConsoleOptions::Colors;
    auto colors = platform::assets::TypeRegistry::Record<Colors>("ConsoleGui.Options.Colors");
    // The pairs share one type, a name and a pointer to a Color member, which is what lets the
    // braced list be looped over. A new colour needs an entry here to be read or written.
    for (auto [name, member] :
         {std::pair{"error", &Colors::error}, std::pair{"warning", &Colors::warning}, std::pair{"log", &Colors::log},
          std::pair{"command", &Colors::command}, std::pair{"suggestionGreyed", &Colors::suggestionGreyed}}) {
        auto [read, write] = ColorField<Colors>(member);
        colors.Field(name, read, write);
    }

    platform::assets::TypeRegistry::Record<ConsoleOptions>("ConsoleGui.Options")
        .Field("ConsoleKey",
               std::function<void(ConsoleOptions&, const Json&, ReadContext&)>(
                   [](ConsoleOptions& o, const Json& v, ReadContext& c) {
                       if (!v.is_string()) {
                           c.Error(std::string("expected a key name, got ") + platform::assets::JsonTypeName(v));
                           return;
                       }
                       // The key is stored by name, so it needs its own reader; an unknown name is
                       // reported and the current key stays.
                       if (auto key = platform::input::KeyFromName(v.get<std::string>())) o.ConsoleKey = *key;
                       else c.Error("unknown key \"" + v.get<std::string>() + "\"");
                   }),
               std::function<Json(const ConsoleOptions&, WriteContext&)>([](const ConsoleOptions& o, WriteContext&) {
                   return Json(std::string(platform::input::KeyName(o.ConsoleKey)));
               }))
        .Field("TweenTime", &ConsoleOptions::TweenTime)
        .Field("MaxConsoleLines", &ConsoleOptions::MaxConsoleLines)
        .Field("LinePadding", &ConsoleOptions::LinePadding)
        .Field("LogHandler", &ConsoleOptions::LogHandler)
        .Field("classicRegim", &ConsoleOptions::classicRegim)
        .Field("colors", &ConsoleOptions::colors);

    platform::scene::ComponentRegistry::Register<Console>("Console").Field("consoleOptions", &Console::consoleOptions);
}

}  // namespace developer_console
