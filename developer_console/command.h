#pragma once
// The entries of the console's registry: plain commands with one callback per owner,
// method-bound commands, field- and property-bound variables, and typed variables with one
// setter per owner.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "developer_console/console_members.h"
#include "developer_console/value_conversion.h"

namespace developer_console::backend {
class ConsoleBackend;
}

namespace developer_console::backend::internal {

using Tokens = std::vector<std::string>;
using CommandCallback = std::function<void(const Tokens& tokens)>;
// Owners are identified by address; any object (or a tag) can own a callback.
using Owner = const void*;

// Blank-separated words, empty pieces dropped.
Tokens SplitWords(std::string_view line);
// Split at every blank, empty pieces kept ("a  b" gives "a", "", "b").
Tokens SplitPlain(std::string_view line);
std::string TrimEnd(std::string_view text);

class Command {
public:
    Command(std::string name, std::string description, ConsoleBackend* backend);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual std::string ToString() const { return m_name; }
    // Runs the entry with the whole typed line.
    virtual void Execute(const std::string& line);

    // One callback per owner: a second one from the same owner throws std::invalid_argument.
    void AddCommand(Owner owner, CommandCallback callback);
    // Throws std::out_of_range when the owner has no callback here.
    void RemoveCommand(Owner owner);
    bool HasCallbacks() const { return !m_command.empty(); }

    // Converts for a field or property: "0" and "1" read as booleans; a failure writes
    // "command/variable | " + name + " : " + the reason and answers nothing.
    std::optional<ConsoleValue> StringToObject(std::string_view value, ValueType type);

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }

protected:
    void WriteLine(const std::string& line) const;

    std::vector<std::pair<Owner, CommandCallback>> m_command;  // in registration order
    std::string m_name;
    std::string m_description;
    ConsoleBackend* m_backend;
};

// A method of a class, run on every live component of that class.
class AttributeCommand : public Command {
public:
    AttributeCommand(std::string name, std::string description, ConsoleBackend* backend);
    void Initialize(MethodMember method);
    void Execute(const std::string& line) override;

private:
    MethodMember m_methodInfo;
    std::vector<ValueType> m_paramTypes;
    std::vector<ConsoleValue> m_paramObj;
};

// A field of a class, written on every live component of that class.
class FieldCommand : public Command {
public:
    FieldCommand(std::string name, std::string description, ConsoleBackend* backend);
    void Initialize(VariableMember field, std::string declaringType);
    void Execute(const std::string& line) override;
    ValueType fieldType() const { return m_fieldType; }
    const std::string& declaringType() const { return m_declaringType; }

private:
    VariableMember m_fieldInfo;
    ValueType m_fieldType = ValueType::String;
    std::string m_declaringType;
};

// A property of a class, written on every live component of that class.
class PropertyCommand : public Command {
public:
    PropertyCommand(std::string name, std::string description, ConsoleBackend* backend);
    void Initialize(VariableMember property, std::string declaringType);
    void Execute(const std::string& line) override;
    ValueType type() const { return m_Type; }
    const std::string& declaringType() const { return m_declaringType; }

private:
    VariableMember m_propertyInfo;
    ValueType m_Type = ValueType::String;
    std::string m_declaringType;
};

// Runs the shared part of a typed variable's line; defined with the backend.
bool ExecuteVariableLine(ConsoleBackend& backend, const std::string& line, std::string& value, bool& extraTokens);

// A typed variable: its line converts one value and hands it to every owner's setter.
template <typename T>
class Variable : public Command {
public:
    using Setter = std::function<void(T)>;

    Variable(std::string name, std::string description, Setter setter, Owner owner, ConsoleBackend* backend)
        : Command(std::move(name), std::move(description), backend) {
        Add(owner, std::move(setter));
    }

    // Calls every setter in registration order.
    void Set(T value) {
        const auto setters = m_setter;  // a setter may unregister itself
        for (const auto& [owner, setter] : setters)
            if (setter) setter(value);
    }
    // One setter per owner: a second one from the same owner throws std::invalid_argument.
    void Add(Owner owner, Setter setter) {
        for (const auto& entry : m_setter)
            if (entry.first == owner)
                throw std::invalid_argument("The owner already has a setter on the console variable " + m_name);
        m_setter.emplace_back(owner, std::move(setter));
    }
    // Throws std::out_of_range when the owner has no setter here.
    void Remove(Owner owner) {
        for (auto it = m_setter.begin(); it != m_setter.end(); ++it)
            if (it->first == owner) {
                m_setter.erase(it);
                return;
            }
        throw std::out_of_range("The owner has no setter on the console variable " + m_name);
    }
    bool HasSetters() const { return !m_setter.empty(); }

    // Throws ConversionError when the text does not convert; then no setter runs.
    void SetFromString(std::string_view value) { Set(ConvertTo<T>(value)); }

    void Execute(const std::string& line) override {
        std::string value;
        bool extraTokens = false;
        if (!ExecuteVariableLine(*m_backend, line, value, extraTokens)) return;
        SetFromString(value);
        WriteLine(m_name + (extraTokens ? " is set to " : " has been set to ") + value);
    }

private:
    std::vector<std::pair<Owner, Setter>> m_setter;
};

}  // namespace developer_console::backend::internal
