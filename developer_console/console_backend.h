#pragma once
// The console's backend: the registry of named commands and variables, the execution of one
// typed line, the output and command histories and the capture of the engine log.
//
// Every name is in the master registry, in exactly one of the three kind registries
// (commands, variables, method-bound commands) and in the trie of names that the window's
// suggestions come from. A name registered as one kind is refused as another.
//
// Nothing thrown by an entry leaves ExecuteLine: a value that does not convert is reported
// as one engine log error, any other exception as one engine log exception.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "developer_console/auto_complete_dictionary.h"
#include "developer_console/command.h"
#include "developer_console/console_members.h"
#include "developer_console/console_options.h"
#include "developer_console/kept_ring.h"
#include "developer_console/multicast.h"
#include "developer_console/trie.h"
#include "platform/log/engine_log.h"

namespace developer_console::backend {

using internal::Command;
using internal::CommandCallback;
using internal::Owner;
using internal::Tokens;
using CommandRegistry = internal::AutoCompleteDictionary<std::shared_ptr<Command>>;

class ConsoleBackend {
public:
    // Bounds of the two histories; the oldest entries go first.
    static constexpr std::size_t kMaxOutputHistory = 1000;
    static constexpr std::size_t kMaxCommandHistory = 200;

    ConsoleBackend(bool handleLogs, const ConsoleOptions& options,
                   const ConsoleMemberTable& members = ConsoleMemberTable::Program());
    ~ConsoleBackend();
    ConsoleBackend(const ConsoleBackend&) = delete;
    ConsoleBackend& operator=(const ConsoleBackend&) = delete;

    // Raised with every line written to the output.
    Multicast<const std::string&> OnWriteLine;
    // Raised after a known name's line ran without failing.
    Multicast<const std::string&, const Command&> OnExecutedCommand;

    // Adds a command, or a further owner's callback to a command of that name. A name
    // registered as another kind is refused with an engine log error (false). A second
    // callback of the same owner throws std::invalid_argument.
    bool RegisterCommand(const std::string& name, Owner owner, CommandCallback callback,
                         const std::string& helpDescription);
    // Removes the owner's callback; the name goes when no callback is left. Names that are
    // not plain commands are left alone. Throws std::out_of_range when the owner has none.
    void RemoveCommandIfExists(const std::string& name, Owner owner);

    // Adds a variable, or a further owner's setter to a variable of the same type. A name
    // registered as another kind or type is refused with an engine log error (false).
    template <typename T>
    bool RegisterVariable(std::function<void(T)> setter, Owner owner, const std::string& name, const std::string& desc);
    // Removes the owner's setter; the name goes when no setter is left. Names that are not
    // variables of this type are left alone. Throws std::out_of_range when the owner has none.
    template <typename T>
    void UnregisterVariable(const std::string& name, Owner owner);
    void UnregisterVariable(const Command& variable);

    void ExecuteLine(const std::string& inputLine);
    void WriteLine(const std::string& line);
    void Print(const std::string& message) { WriteLine(message); }

    static Tokens CComParameterSplit(std::string_view parameters);
    // Reports missing or surplus parameters; answers the tokens in both cases.
    Tokens CComParameterSplit(std::string_view parameters, int requiredParameters);
    // Reports an empty line or surplus values of a variable line.
    Tokens CVarParameterSplit(std::string_view parameters);

    void ListCvars(const Tokens& tokens);
    void Quit(const Tokens& tokens);
    void Echo(const Tokens& tokens);
    void DumpCallStack(std::string_view stackString);
    void LogHandler(const std::string& message, const std::string& stack, platform::log::LogType type);

    const CommandRegistry& commandDictionary() const { return m_commandDictionary; }
    const CommandRegistry& variableDictionary() const { return m_variableDictionary; }
    const CommandRegistry& attributeCommandsDictionary() const { return m_attributeCommandsDictionary; }
    const CommandRegistry& masterDictionary() const { return m_masterDictionary; }
    const Trie<std::string>& commandsTrie() const { return m_commandsTrie; }
    const std::deque<std::string>& commandHistory() const { return m_commandHistory; }
    const KeptRing<std::string>& outputHistory() const { return m_outputHistory; }

    const std::string& commandPrefix() const { return commandPrefix_; }
    const std::string& errorPrefix() const { return errorPrefix_; }
    const std::string& warningPrefix() const { return warningPrefix_; }
    const std::string& logPrefix() const { return logPrefix_; }
    const std::string& greyColor() const { return greyColor_; }

private:
    void CollectMembers(const ConsoleMemberTable& members);
    // Logs the refusal and answers false when the name is registered as another kind.
    bool RefuseOtherKind(const std::string& name, const char* kind);
    void AddName(CommandRegistry& kind, const std::shared_ptr<Command>& entry);
    void RemoveName(std::string name);  // a copy: the entry may own the text

    CommandRegistry m_commandDictionary;
    CommandRegistry m_variableDictionary;
    CommandRegistry m_attributeCommandsDictionary;
    CommandRegistry m_masterDictionary;
    Trie<std::string> m_commandsTrie;
    std::deque<std::string> m_commandHistory;
    KeptRing<std::string> m_outputHistory{kMaxOutputHistory};
    std::string logLine_;  // a log line composed in place, so logging allocates nothing
    bool composingLogLine_ = false;
    std::string commandPrefix_;
    std::string errorPrefix_;
    std::string warningPrefix_;
    std::string logPrefix_;
    std::string greyColor_;
    platform::log::SubscriptionId logSubscription_ = 0;
};

template <typename T>
bool ConsoleBackend::RegisterVariable(std::function<void(T)> setter, Owner owner, const std::string& name,
                                      const std::string& desc) {
    if (const auto* existing = m_variableDictionary.Find(name)) {
        if (auto* variable = dynamic_cast<internal::Variable<T>*>(existing->get())) {
            variable->Add(owner, std::move(setter));
            return true;
        }
        platform::log::EngineLog::Error("Console variable " + name +
                                        " is already registered with another type, this is not allowed.");
        return false;
    }
    if (!RefuseOtherKind(name, "variable")) return false;
    auto variable = std::make_shared<internal::Variable<T>>(name, desc, std::move(setter), owner, this);
    AddName(m_variableDictionary, variable);
    return true;
}

template <typename T>
void ConsoleBackend::UnregisterVariable(const std::string& name, Owner owner) {
    const auto* existing = m_variableDictionary.Find(name);
    if (!existing) return;
    auto* variable = dynamic_cast<internal::Variable<T>*>(existing->get());
    if (!variable) return;
    variable->Remove(owner);
    if (!variable->HasSetters()) RemoveName(name);
}

}  // namespace developer_console::backend
