#pragma once
// Console members declared by classes of the program: methods run as commands, fields and
// properties set as variables. A class that takes part adds one record to the program's
// member table (ConsoleMemberTable::Program()) before the console is created:
//
//   static const bool registered = [] {
//       ConsoleClassRecord record;                                  // ConsoleParseAttribute
//       record.className = "Gameplay.Cheats";
//       record.methods.push_back(BindMethod<Cheats>(
//           ConsoleCommandAttribute("cheat.money", "adds money", false), "AddMoney",
//           &Cheats::AddMoney, LiveComponents<Cheats>()));
//       record.fields.push_back(BindField<Cheats>(
//           ConsoleVariableAttribute("cheat.god"), "godMode", &Cheats::godMode,
//           LiveComponents<Cheats>()));
//       ConsoleMemberTable::Program().AddClass(std::move(record));
//       return true;
//   }();
//
// The console collects the records in table order: per class its methods, then its fields,
// then its properties, each in the order given. No class of the game declares members.

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "developer_console/value_conversion.h"
#include "platform/scene/scene.h"

namespace developer_console {

// Marks a class whose members are collected (the record itself stands for it).
struct ConsoleParseAttribute {};

struct ConsoleCommandAttribute {
    std::string name;
    std::string description = "no description";
    bool PrefixOnly = false;

    ConsoleCommandAttribute() = default;
    ConsoleCommandAttribute(std::string name_, std::string description_, bool prefixOnly)
        : name(std::move(name_)), description(std::move(description_)), PrefixOnly(prefixOnly) {}
    ConsoleCommandAttribute(std::string name_, bool prefixOnly) : name(std::move(name_)), PrefixOnly(prefixOnly) {}
};

struct ConsoleVariableAttribute {
    std::string name;
    std::string description = "no description";

    ConsoleVariableAttribute() = default;
    ConsoleVariableAttribute(std::string name_, std::string description_)
        : name(std::move(name_)), description(std::move(description_)) {}
    explicit ConsoleVariableAttribute(std::string name_) : name(std::move(name_)) {}
};

// A method bound to a command: called with converted arguments on every live component of
// its class.
struct MethodMember {
    ConsoleCommandAttribute mark;
    std::string methodName;
    std::vector<ValueType> parameterTypes;
    std::function<void(const std::vector<ConsoleValue>&)> invokeOnLiveComponents;
};

// A field or property bound to a variable: written on every live component of its class.
struct VariableMember {
    ConsoleVariableAttribute mark;
    std::string memberName;
    ValueType valueType = ValueType::String;
    std::function<void(const ConsoleValue&)> writeOnLiveComponents;
};

struct ConsoleClassRecord {
    std::string className;  // the declaring class
    std::vector<MethodMember> methods;
    std::vector<VariableMember> fields;
    std::vector<VariableMember> properties;
};

class ConsoleMemberTable {
public:
    void AddClass(ConsoleClassRecord record) { classes_.push_back(std::move(record)); }
    const std::vector<ConsoleClassRecord>& classes() const { return classes_; }
    void Clear() { classes_.clear(); }

    // The program's table, read when a console is created.
    static ConsoleMemberTable& Program() {
        static ConsoleMemberTable table;
        return table;
    }

private:
    std::vector<ConsoleClassRecord> classes_;
};

// The live components of a class, in the order the scene lists them.
template <class C>
using LiveComponentsFn = std::function<std::vector<C*>()>;

// Every live component of the class in the active scene, in scene order.
template <class C>
LiveComponentsFn<C> LiveComponents() {
    return [] {
        auto* scene = platform::scene::Scene::active();
        return scene ? scene->FindObjectsOfType<C>() : std::vector<C*>{};
    };
}

template <class C, class... Args>
MethodMember BindMethod(ConsoleCommandAttribute mark, std::string methodName, void (C::*method)(Args...),
                        LiveComponentsFn<C> live) {
    MethodMember member{std::move(mark), std::move(methodName), {ValueTypeOf<std::decay_t<Args>>()...}, {}};
    member.invokeOnLiveComponents = [method, live = std::move(live)](const std::vector<ConsoleValue>& args) {
        if (!live) return;
        for (C* target : live()) {
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (target->*method)(std::get<std::decay_t<Args>>(args[I])...);
            }
            (std::index_sequence_for<Args...>{});
        }
    };
    return member;
}

template <class C, class V>
VariableMember BindField(ConsoleVariableAttribute mark, std::string fieldName, V C::*field, LiveComponentsFn<C> live) {
    VariableMember member{std::move(mark), std::move(fieldName), ValueTypeOf<V>(), {}};
    member.writeOnLiveComponents = [field, live = std::move(live)](const ConsoleValue& value) {
        if (!live) return;
        for (C* target : live()) target->*field = std::get<V>(value);
    };
    return member;
}

template <class C, class V>
VariableMember BindProperty(ConsoleVariableAttribute mark, std::string propertyName, void (C::*setter)(V),
                            LiveComponentsFn<C> live) {
    using Value = std::decay_t<V>;
    VariableMember member{std::move(mark), std::move(propertyName), ValueTypeOf<Value>(), {}};
    member.writeOnLiveComponents = [setter, live = std::move(live)](const ConsoleValue& value) {
        if (!live) return;
        for (C* target : live()) (target->*setter)(std::get<Value>(value));
    };
    return member;
}

}  // namespace developer_console
