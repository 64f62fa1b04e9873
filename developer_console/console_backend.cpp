/*
 * Implements the registry's entries and the backend that runs them. ExecuteLine finds an entry by
 * the first word and hands it the whole line; the entry splits and converts that line itself and
 * reports through the backend's WriteLine, which stores the text and then tells the listeners.
 * Names enter through AddName and leave through RemoveName, which keeps the master registry, the
 * kind registries and the trie in step. Engine log messages arrive through LogHandler and end in
 * the same output.
 */
#include "developer_console/console_backend.h"

#include <exception>

#include "developer_console/console_utility.h"
#include "platform/app/application.h"

namespace developer_console::backend {

using platform::log::EngineLog;
using platform::log::LogType;

namespace internal {

// Only the space character separates words; a tab stays inside its word.
Tokens SplitWords(std::string_view line) {
    Tokens out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // After trailing blanks i equals start at the end of the line, so no empty word is added.
        if (i > start) out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// The result has at least one token: an empty line gives one empty token, and "a " gives "a" and
// "".
Tokens SplitPlain(std::string_view line) {
    Tokens out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos) {
            out.emplace_back(line.substr(start));
            return out;
        }
        out.emplace_back(line.substr(start, blank - start));
        start = blank + 1;
    }
}

std::string TrimEnd(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return std::string(text.substr(0, end));
}

Command::Command(std::string name, std::string description, ConsoleBackend* backend)
    : m_name(std::move(name)), m_description(std::move(description)), m_backend(backend) {}

void Command::WriteLine(const std::string& line) const {
    // With a null backend the message is dropped.
    if (m_backend) m_backend->WriteLine(line);
}

void Command::Execute(const std::string& line) {
    if (m_command.empty()) {
        WriteLine("Missing target method for command: " + line);
        return;
    }
    // Callbacks receive the name as token 0, and doubled blanks reach them as empty tokens. The
    // member-bound entries below use SplitWords instead.
    const Tokens tokens = SplitPlain(line);
    const auto callbacks = m_command;  // a callback may remove itself
    for (const auto& [owner, callback] : callbacks)
        if (callback) callback(tokens);
}

void Command::AddCommand(Owner owner, CommandCallback callback) {
    for (const auto& entry : m_command)
        if (entry.first == owner)
            throw std::invalid_argument("The owner already has a callback on the console command " + m_name);
    // Reached only after the scan found no entry of this owner, so a refused callback leaves the
    // list unchanged.
    m_command.emplace_back(owner, std::move(callback));
}

void Command::RemoveCommand(Owner owner) {
    for (auto it = m_command.begin(); it != m_command.end(); ++it)
        if (it->first == owner) {
            // Erasing invalidates the iterator, so the loop must be left at once; one owner has at
            // most one entry.
            m_command.erase(it);
            return;
        }
    throw std::out_of_range("The owner has no callback on the console command " + m_name);
}

// Only ConversionError is turned into a message and an empty result; other exceptions pass on to
// the caller.
std::optional<ConsoleValue> Command::StringToObject(std::string_view value, ValueType type) {
    try {
        return ConvertValue(value, type);
    } catch (const ConversionError& e) {
        WriteLine("command/variable | " + m_name + " : " + e.what());
        return std::nullopt;
    }
}

AttributeCommand::AttributeCommand(std::string name, std::string description, ConsoleBackend* backend)
    : Command(std::move(name), std::move(description), backend) {}

void AttributeCommand::Initialize(MethodMember method) {
    // Copied before the move on the next line, which may leave the parameter's own list empty.
    m_paramTypes = method.parameterTypes;
    m_methodInfo = std::move(method);
}

void AttributeCommand::Execute(const std::string& line) {
    // Words, so blanks before or between the values do not make empty tokens.
    const Tokens tokens = SplitWords(line);
    // Word 0 is the name, so "heal 5 10" has three words and given is 2. The empty case is
    // separate because 0 - 1 would wrap to a huge unsigned count.
    const std::size_t given = tokens.empty() ? 0 : tokens.size() - 1;
    // Only too few values are refused; surplus words are ignored without a message.
    if (given < m_paramTypes.size()) {
        WriteLine("Wrong parameters count");
        return;
    }
    m_paramObj.resize(m_paramTypes.size());
    for (std::size_t i = 0; i < m_paramTypes.size(); ++i) {
        try {
            // The index is in range because given was checked against the number of types. Value i
            // sits at word i + 1, after the name.
            m_paramObj[i] = ConvertValue(tokens[i + 1], m_paramTypes[i]);
        } catch (const ConversionError& e) {
            WriteLine("param(" + std::to_string(i) + ") -" + e.what());
            return;
        }
    }
    // Reached only when every value has converted, so a bad third value means that no component is
    // called with the first two.
    if (m_methodInfo.invokeOnLiveComponents) m_methodInfo.invokeOnLiveComponents(m_paramObj);
}

FieldCommand::FieldCommand(std::string name, std::string description, ConsoleBackend* backend)
    : Command(std::move(name), std::move(description), backend) {}

void FieldCommand::Initialize(VariableMember field, std::string declaringType) {
    // The type must be read before field is moved into m_fieldInfo.
    m_fieldType = field.valueType;
    m_declaringType = std::move(declaringType);
    m_fieldInfo = std::move(field);
}

void FieldCommand::Execute(const std::string& line) {
    const Tokens tokens = SplitWords(line);
    // A name without a value is ignored silently, and words after the first value are never looked
    // at.
    if (tokens.size() < 2) return;
    auto value = StringToObject(tokens[1], m_fieldType);
    if (!value) return;  // the failure is written; the targets keep their values
    if (m_fieldInfo.writeOnLiveComponents) m_fieldInfo.writeOnLiveComponents(*value);
}

PropertyCommand::PropertyCommand(std::string name, std::string description, ConsoleBackend* backend)
    : Command(std::move(name), std::move(description), backend) {}

void PropertyCommand::Initialize(VariableMember property, std::string declaringType) {
    m_Type = property.valueType;
    m_declaringType = std::move(declaringType);
    m_propertyInfo = std::move(property);
}

void PropertyCommand::Execute(const std::string& line) {
    const Tokens tokens = SplitWords(line);
    if (tokens.size() < 2) return;
    auto value = StringToObject(tokens[1], m_Type);
    // StringToObject has already written the reason, so nothing more is reported here.
    if (!value) return;
    if (m_propertyInfo.writeOnLiveComponents) m_propertyInfo.writeOnLiveComponents(*value);
}

// Returns false, with value and extraTokens untouched, when the value is missing or the first word
// is not in the variable registry. For "speed 5 6" the split writes a warning about the surplus,
// value becomes "5" and extraTokens is true.
bool ExecuteVariableLine(ConsoleBackend& backend, const std::string& line, std::string& value, bool& extraTokens) {
    const Tokens tokens = backend.CVarParameterSplit(line);
    if (tokens.size() < 2 || !backend.variableDictionary().ContainsKey(tokens[0])) return false;
    value = tokens[1];
    extraTokens = tokens.size() > 2;
    return true;
}

}  // namespace internal

// The order matters: the prefixes are ready before anything can write a line, the built-in
// commands take their names before the members are collected, and the log subscription comes last,
// when everything LogHandler reads has been set up.
ConsoleBackend::ConsoleBackend(bool handleLogs, const ConsoleOptions& options, const ConsoleMemberTable& members) {
    // The lines built from these prefixes get their closing color tag from the code that writes
    // them, as in ExecuteLine and LogHandler.
    commandPrefix_ = ConsoleUtility::ToHex(options.colors.command) + "[CMD]: ";
    errorPrefix_ = ConsoleUtility::ToHex(options.colors.error) + "[ERR]: ";
    warningPrefix_ = ConsoleUtility::ToHex(options.colors.warning) + "[WNG]: ";
    logPrefix_ = ConsoleUtility::ToHex(options.colors.log) + "[LOG]: ";
    greyColor_ = ConsoleUtility::ToHex(options.colors.suggestionGreyed);
    ReserveLines(m_outputHistory, kMaxOutputHistory, [](std::string& line) -> std::string& { return line; });
    logLine_.reserve(kLineRoom);

    // The backend is its own owner here, so another owner may still add a callback to either
    // built-in name. A marked member with one of these names is skipped by CollectMembers.
    RegisterCommand(
        "console.list", this, [this](const Tokens& t) { ListCvars(t); }, "");
    RegisterCommand(
        "quit", this, [this](const Tokens& t) { Quit(t); }, "");

    CollectMembers(members);

    if (handleLogs) {
        logSubscription_ = EngineLog::Subscribe([this](const std::string& message, const std::string& stack,
                                                       LogType type) { LogHandler(message, stack, type); });
    }
}

ConsoleBackend::~ConsoleBackend() {
    // The subscribed lambda captures this, so it must be removed before the backend goes. Id 0
    // means that log capture was not asked for.
    if (logSubscription_ != 0) EngineLog::Unsubscribe(logSubscription_);
}

bool ConsoleBackend::RefuseOtherKind(const std::string& name, const char* kind) {
    if (!m_masterDictionary.ContainsKey(name)) return true;
    // The third kind is found by elimination: a name in the master registry that is neither a
    // command nor a variable must be method-bound.
    const char* existing = m_commandDictionary.ContainsKey(name)    ? "command"
                           : m_variableDictionary.ContainsKey(name) ? "variable"
                                                                    : "method command";
    EngineLog::Error(std::string("Cannot register the console ") + kind + " " + name +
                     " : the name is already registered as a " + existing + ", this is not allowed.");
    return false;
}

// The name must be free in the master registry, which callers check first. Add throws on a
// duplicate, and a throw at the second step would leave the kind registry already changed.
void ConsoleBackend::AddName(CommandRegistry& kind, const std::shared_ptr<Command>& entry) {
    kind.Add(entry->name(), entry);
    m_masterDictionary.Add(entry->name(), entry);
    m_commandsTrie.Add(TrieEntry<std::string>{entry->name(), entry->name()});
}

// The kind need not be known, because removing a key that is absent from a registry just returns
// false.
void ConsoleBackend::RemoveName(std::string name) {
    m_commandDictionary.Remove(name);
    m_variableDictionary.Remove(name);
    m_attributeCommandsDictionary.Remove(name);
    m_masterDictionary.Remove(name);
    m_commandsTrie.Remove(name);
}

bool ConsoleBackend::RegisterCommand(const std::string& name, Owner owner, CommandCallback callback,
                                     const std::string& helpDescription) {
    // For a further owner only the callback is taken; the description given at the first
    // registration stays.
    if (const auto* existing = m_commandDictionary.Find(name)) {
        (*existing)->AddCommand(owner, std::move(callback));
        return true;
    }
    if (!RefuseOtherKind(name, "command")) return false;
    auto command = std::make_shared<Command>(name, helpDescription, this);
    // The callback is attached before the name is published, so a registered command is not found
    // without one.
    command->AddCommand(owner, std::move(callback));
    AddName(m_commandDictionary, command);
    return true;
}

void ConsoleBackend::RemoveCommandIfExists(const std::string& name, Owner owner) {
    const auto* existing = m_commandDictionary.Find(name);
    if (!existing) return;
    // The copied pointer keeps the command alive after RemoveName has erased the registry slot
    // that existing points into.
    const std::shared_ptr<Command> command = *existing;
    command->RemoveCommand(owner);
    if (!command->HasCallbacks()) RemoveName(name);
}

void ConsoleBackend::UnregisterVariable(const Command& variable) {
    const auto* existing = m_variableDictionary.Find(variable.name());
    // Compares addresses, not just names, so a different variable now registered under the same
    // name is left in place. Setters that remain on the matching variable do not prevent its
    // removal.
    if (existing && existing->get() == &variable) RemoveName(variable.name());
}

void ConsoleBackend::CollectMembers(const ConsoleMemberTable& members) {
    for (const ConsoleClassRecord& record : members.classes()) {
        for (const MethodMember& method : record.methods) {
            // With PrefixOnly set, mark name "player" and method "Heal" give "player.Heal";
            // otherwise the mark name is used alone.
            const std::string name =
                method.mark.PrefixOnly ? method.mark.name + "." + method.methodName : method.mark.name;
            // The first holder of a name wins; later ones are logged and skipped, and collection
            // goes on.
            if (m_masterDictionary.ContainsKey(name)) {
                EngineLog::Error("Multiple Attribute ConsoleCommands with the same name: " + name +
                                 " , this is not allowed.");
                continue;
            }
            auto command = std::make_shared<internal::AttributeCommand>(name, method.mark.description, this);
            command->Initialize(method);
            AddName(m_attributeCommandsDictionary, command);
        }
        auto addVariables = [&](const std::vector<VariableMember>& list, bool fields) {
            for (const VariableMember& member : list) {
                const std::string& name = member.mark.name;
                if (m_masterDictionary.ContainsKey(name)) {
                    EngineLog::Error("Multiple Attribute Variables with the same name: " + name +
                                     " , this is not allowed.");
                    continue;
                }
                // Fields and properties share the variable registry with typed variables but are
                // not Variable<T>, so the cast in RegisterVariable and UnregisterVariable fails on
                // them and the typed calls leave them alone.
                std::shared_ptr<Command> entry;
                if (fields) {
                    auto field = std::make_shared<internal::FieldCommand>(name, member.mark.description, this);
                    field->Initialize(member, record.className);
                    entry = field;
                } else {
                    auto property = std::make_shared<internal::PropertyCommand>(name, member.mark.description, this);
                    property->Initialize(member, record.className);
                    entry = property;
                }
                AddName(m_variableDictionary, entry);
            }
        };
        // Methods of the class are already registered here and properties follow, so on a clash a
        // method beats a field and a field beats a property.
        addVariables(record.fields, true);
        addVariables(record.properties, false);
    }
}

void ConsoleBackend::ExecuteLine(const std::string& inputLine) {
    const Tokens words = CComParameterSplit(inputLine);
    // A line that is empty or all blanks produces no output and does not enter the command
    // history.
    if (words.empty()) return;
    if (const auto* found = m_masterDictionary.Find(words[0])) {
        const std::shared_ptr<Command> entry = *found;  // stays alive if the line unregisters it
        WriteLine(commandPrefix_ + inputLine + "</color>");
        bool ok = false;
        try {
            // The entry gets the raw line rather than the words, because each kind splits it in
            // its own way.
            entry->Execute(inputLine);
            ok = true;
        } catch (const ConversionError& e) {
            // Typed variables let a failed conversion escape from Execute and so arrive here;
            // member-bound entries catch theirs and return normally, which counts as success
            // below.
            EngineLog::Error(entry->name() + ": " + e.what());
        } catch (const std::exception& e) {
            EngineLog::Exception(e);
        } catch (...) {
            EngineLog::Exception("Unknown exception in console command " + entry->name(), "");
        }
        // Raised outside the try block, so that an exception from a listener is not logged as a
        // failure of the entry.
        if (ok) OnExecutedCommand(inputLine, *entry);
    } else {
        WriteLine("<color=red>Unrecognised command or variable name: " + words[0] + "</color>");
    }
    // Failed and unrecognised lines are recorded too. Because this happens after execution, a line
    // run from within a callback is stored before the line that triggered it.
    m_commandHistory.push_back(inputLine);
    while (m_commandHistory.size() > kMaxCommandHistory) m_commandHistory.pop_front();
}

void ConsoleBackend::WriteLine(const std::string& line) {
    // Stored before the event is raised, so listeners already find the line in the history.
    m_outputHistory.push_back(line);
    OnWriteLine(line);
}

Tokens ConsoleBackend::CComParameterSplit(std::string_view parameters) { return internal::SplitWords(parameters); }

Tokens ConsoleBackend::CComParameterSplit(std::string_view parameters, int requiredParameters) {
    Tokens tokens = internal::SplitWords(parameters);
    // Signed on purpose: an empty line gives count - 1 = -1, which compares as too few, where an
    // unsigned value would wrap.
    const long long count = static_cast<long long>(tokens.size());
    if (count - 1 < requiredParameters) {
        WriteLine("Error: not enough parameters for command. Expected " + std::to_string(requiredParameters) +
                  " found " + std::to_string(count - 1));
    } else if (count > requiredParameters + 1LL) {
        // For "move 1 2 3 4" with two required parameters, count is 5 and surplus is 2, so the
        // loop starts at index 3 and lists "3" and "4". The returned tokens still contain them.
        const long long surplus = count - requiredParameters - 1;
        WriteLine("Warning: " + std::to_string(surplus) + "additional parameters will be dropped:");
        for (long long i = count - surplus; i < count; ++i)
            WriteLine("\"" + tokens[static_cast<std::size_t>(i)] + "\"");
    }
    return tokens;
}

Tokens ConsoleBackend::CVarParameterSplit(std::string_view parameters) {
    Tokens tokens = internal::SplitWords(parameters);
    // A name alone passes without a message, as does a name with one value; reports start at the
    // third word.
    if (tokens.empty()) {
        WriteLine("Error: not enough parameters to set or display the value of a console variable.");
    } else if (tokens.size() > 2) {
        WriteLine("Warning: " + std::to_string(tokens.size() - 2) + "additional parameters will be dropped:");
        for (std::size_t i = 2; i < tokens.size(); ++i) WriteLine("\"" + tokens[i] + "\"");
    }
    return tokens;
}

void ConsoleBackend::ListCvars(const Tokens&) {
    std::string text;
    // The master registry covers all kinds and iterates in key order. The whole list is written as
    // one output entry with line breaks inside.
    for (const auto& [name, entry] : m_masterDictionary)
        text += name + " - " + greyColor_ + entry->description() + "</color>\n";
    WriteLine("All Commands : ");
    WriteLine(text);
}

void ConsoleBackend::Quit(const Tokens&) { platform::app::Application::Quit(); }

void ConsoleBackend::Echo(const Tokens& tokens) {
    std::string text;
    // Starts after the name. Empty tokens preserve spacing: "echo", "a", "", "b" gives "a  b" with
    // both blanks.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (i > 1) text.push_back(' ');
        text += tokens[i];
    }
    WriteLine(text);
}

void ConsoleBackend::DumpCallStack(std::string_view stackString) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Runs one step past the last character so that a final line without a break is also closed;
    // the size test comes first and prevents reading beyond the end.
    for (std::size_t i = 0; i <= stackString.size(); ++i) {
        if (i == stackString.size() || stackString[i] == '\r' || stackString[i] == '\n') {
            lines.push_back(stackString.substr(start, i - start));
            start = i + 1;
        }
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t n = i + 1;
        WriteLine(std::to_string(n) + (n < 10 ? "  " : " ") + std::string(lines[i]));
    }
}

void ConsoleBackend::LogHandler(const std::string& message, const std::string&, LogType type) {
    const std::string* prefix = nullptr;
    switch (type) {
        case LogType::Error:
        case LogType::Exception: prefix = &errorPrefix_; break;
        case LogType::Assert:
        case LogType::Warning: prefix = &warningPrefix_; break;
        case LogType::Log: prefix = &logPrefix_; break;
    }
    // A type value outside the cases above leaves no prefix, and its message is not shown.
    if (!prefix) return;
    // WriteLine raises an event whose listener may log again while the outer call still holds a
    // reference to logLine_. The nested message therefore gets its own temporary string instead of
    // overwriting that buffer.
    if (composingLogLine_) {  // a line logged while the last one is being written out
        WriteLine(*prefix + message + "</color>");
        return;
    }
    composingLogLine_ = true;
    // assign reuses the capacity reserved in the constructor; a message that exceeds it makes the
    // buffer grow.
    logLine_.assign(*prefix).append(message).append("</color>");
    WriteLine(logLine_);
    composingLogLine_ = false;
}

}  // namespace developer_console::backend
