/*
 * Feeds text lines to a ConsoleBackend and compares the rows it writes back. ExecuteLine finds the
 * first word in the registries, runs the command or variable behind it and reports through
 * OnWriteLine. The Harness gathers those rows and Take empties them, so a comparison sees just
 * what came since the last Take. The engine log is shared by the whole process, and a backend with
 * capture on turns its messages into rows too. The later tests fill a ConsoleMemberTable with
 * methods, fields and properties of a class, which the backend registers while it is being
 * constructed.
 */
#include "developer_console/console_backend.h"

#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/log/engine_log.h"

namespace developer_console::backend {
namespace {

using platform::log::EngineLog;
using platform::log::LogType;

// The prefixes open a colour tag and leave it open, so the expected rows below add the closing tag
// after the message.
const std::string kCmd = "<color=#FFFFFF>[CMD]: ";
const std::string kErr = "<color=#FFFFFF>[ERR]: ";
const std::string kWng = "<color=#FFFFFF>[WNG]: ";
const std::string kLog = "<color=#FFFFFF>[LOG]: ";

// A backend with its output rows collected, log capture on, no member table.
struct Harness {
    explicit Harness(bool handleLogs = true, const ConsoleMemberTable& members = ConsoleMemberTable())
        : backend(handleLogs, ConsoleOptions{}, members) {
        // The handler is attached once the backend exists, so rows written during the backend's
        // construction are not collected. It captures this, so a Harness must stay at one address.
        backend.OnWriteLine.Add([this](const std::string& line) { rows.push_back(line); });
    }
    std::vector<std::string> Take() {
        auto out = rows;
        rows.clear();
        return out;
    }
    ConsoleBackend backend;
    std::vector<std::string> rows;
};

using Rows = std::vector<std::string>;

TEST(ConsoleBackend, StartsWithItsTwoCommandsInEveryRegistry) {
    Harness h;
    const auto& b = h.backend;
    EXPECT_EQ(b.masterDictionary().Keys(), (Rows{"console.list", "quit"}));
    EXPECT_EQ(b.commandDictionary().Keys(), (Rows{"console.list", "quit"}));
    EXPECT_EQ(b.variableDictionary().Count(), 0);
    EXPECT_EQ(b.commandsTrie().Keys(), (Rows{"console.list", "quit"}));
    // Compares addresses: both registries must share one entry object, not hold equal copies.
    EXPECT_EQ(b.masterDictionary().At("quit").get(), b.commandDictionary().At("quit").get());
    EXPECT_EQ(b.commandPrefix(), kCmd);
    EXPECT_EQ(b.greyColor(), "<color=#FFFFFF>");
}

TEST(ConsoleBackend, PrefixesFollowTheOptionColours) {
    ConsoleOptions options;
    options.colors.error = {1, 0, 0, 1};
    // 0.5 * 255 is 127.5, which rounds up to 128, hex 80.
    options.colors.command = {0.5f, 0.5f, 0.5f, 1};
    options.colors.suggestionGreyed = {2, -1, 0.25f, 1};  // clamped; 63.75 rounds to 64
    ConsoleBackend backend(false, options, ConsoleMemberTable());
    EXPECT_EQ(backend.errorPrefix(), "<color=#FF0000>[ERR]: ");
    EXPECT_EQ(backend.commandPrefix(), "<color=#808080>[CMD]: ");
    EXPECT_EQ(backend.greyColor(), "<color=#FF0040>");
}

TEST(ConsoleBackend, UnknownNamesAndBlankLines) {
    Harness h;
    // A line of blanks is dropped before the echo and before the history, so it leaves no trace in
    // either.
    h.backend.ExecuteLine("   ");
    h.backend.ExecuteLine("");
    EXPECT_TRUE(h.Take().empty());
    EXPECT_TRUE(h.backend.commandHistory().empty());

    h.backend.ExecuteLine("Console.list");  // names match exactly
    h.backend.ExecuteLine("console.li");    // a prefix is never completed
    h.backend.ExecuteLine("  nope  a b");
    EXPECT_EQ(h.Take(), (Rows{"<color=red>Unrecognised command or variable name: Console.list</color>",
                              "<color=red>Unrecognised command or variable name: console.li</color>",
                              "<color=red>Unrecognised command or variable name: nope</color>"}));
    // The history keeps the line as typed, blanks included, even when the name is unknown. The
    // error rows above name just the first word, and no [CMD] echo comes before them.
    EXPECT_EQ(h.backend.commandHistory(), (std::deque<std::string>{"Console.list", "console.li", "  nope  a b"}));
}

TEST(ConsoleBackend, ListsEveryNameWithItsDescription) {
    Harness h;
    h.backend.RegisterCommand(
        "a.help", &h, [](const Tokens&) {}, "shows help");
    // The listing comes as one row with line breaks inside it, sorted by name. With the echo and
    // the heading that makes three rows.
    h.backend.ExecuteLine("console.list");
    EXPECT_EQ(h.Take(), (Rows{kCmd + "console.list</color>", "All Commands : ",
                              "a.help - <color=#FFFFFF>shows help</color>\n"
                              "console.list - <color=#FFFFFF></color>\n"
                              "quit - <color=#FFFFFF></color>\n"}));
}

TEST(ConsoleBackend, QuitAsksTheApplicationToQuit) {
    Harness h;
    // The quit request is static state that outlives the test, so it is cleared first, to prove
    // that the command sets it, and again at the end for the tests that follow.
    platform::app::Application::ResetQuitRequest();
    h.backend.ExecuteLine("quit");
    EXPECT_EQ(h.Take(), (Rows{kCmd + "quit</color>"}));
    EXPECT_TRUE(platform::app::Application::quitRequested());
    platform::app::Application::ResetQuitRequest();
}

TEST(ConsoleBackend, CapturesEveryEngineLogType) {
    Harness h;
    EngineLog::Info("info");
    EngineLog::Warning("careful");
    EngineLog::Error("broken");
    // Five log types share three prefixes: an assertion is shown as a warning and an exception as
    // an error.
    EngineLog::Assertion("assumed");
    EngineLog::Exception("thrown", "stack text is not shown");
    // A colour-tagged debug-log line keeps its own tag inside the prefix's tag.
    EngineLog::Info("<color=#FFEB04>Level is cleaned</color>");
    EngineLog::Info("Созданны новые данные игрока");
    EXPECT_EQ(h.Take(),
              (Rows{kLog + "info</color>", kWng + "careful</color>", kErr + "broken</color>", kWng + "assumed</color>",
                    kErr + "thrown</color>", kLog + "<color=#FFEB04>Level is cleaned</color></color>",
                    kLog + "Созданны новые данные игрока</color>"}));
    // Take empties the harness's own rows, while the backend's history still holds the seven
    // lines.
    EXPECT_EQ(h.backend.outputHistory().size(), 7u);
}

TEST(ConsoleBackend, LogCaptureCanBeOffAndEndsWithTheBackend) {
    // Counts are compared with this starting value because other parts of the process may have
    // subscribers of their own.
    const std::size_t before = EngineLog::SubscriberCount();
    {
        Harness off(false);
        EngineLog::Info("not shown");
        EXPECT_TRUE(off.Take().empty());
        // With capture off the backend does not subscribe at all, rather than subscribing and
        // ignoring what arrives.
        EXPECT_EQ(EngineLog::SubscriberCount(), before);
    }
    {
        Harness on(true);
        // The subscription belongs to the backend's lifetime: one more while it exists, and back
        // to the old count once the block ends.
        EXPECT_EQ(EngineLog::SubscriberCount(), before + 1);
    }
    EXPECT_EQ(EngineLog::SubscriberCount(), before);
    EngineLog::Info("nobody listens");  // no dangling handler
}

TEST(ConsoleBackend, CommandCallbacksRunPerOwnerInRegistrationOrder) {
    Harness h;
    // Just the addresses of these ints matter. They serve as identities under which callbacks are
    // added and removed.
    int ownerA = 0, ownerB = 0;
    std::vector<std::string> calls;
    Tokens seen;
    ASSERT_TRUE(h.backend.RegisterCommand(
        "echo.it", &ownerA,
        [&](const Tokens& t) {
            calls.push_back("A");
            // The first token is the command's own name, so the arguments start at index 1.
            seen = t;
        },
        "first"));
    // A second owner joins the existing command instead of replacing it. The description given
    // here is dropped, and the first one stays.
    ASSERT_TRUE(h.backend.RegisterCommand(
        "echo.it", &ownerB, [&](const Tokens&) { calls.push_back("B"); }, "ignored"));
    // The same owner twice under one name throws, whereas a name already taken by another kind of
    // entry makes the call return false.
    EXPECT_THROW(h.backend.RegisterCommand(
                     "echo.it", &ownerA, [](const Tokens&) {}, ""),
                 std::invalid_argument);

    h.backend.ExecuteLine("echo.it a  b");
    EXPECT_EQ(calls, (Rows{"A", "B"}));
    EXPECT_EQ(seen, (Tokens{"echo.it", "a", "", "b"}));  // plain split keeps empty tokens
    EXPECT_EQ(h.backend.masterDictionary().At("echo.it")->description(), "first");

    h.backend.RemoveCommandIfExists("echo.it", &ownerA);
    calls.clear();
    h.backend.ExecuteLine("echo.it");
    EXPECT_EQ(calls, (Rows{"B"}));
    // The command still exists because of ownerB, so an owner it does not know is an error. An
    // unknown command name, by contrast, is silently accepted.
    EXPECT_THROW(h.backend.RemoveCommandIfExists("echo.it", &ownerA), std::out_of_range);
}

TEST(ConsoleBackend, RemovingTheLastCallbackRemovesTheName) {
    Harness h;
    int owner = 0;
    h.backend.RegisterCommand(
        "tmp.cmd", &owner, [](const Tokens&) {}, "");
    h.backend.RemoveCommandIfExists("tmp.cmd", &owner);
    // The name has to leave the master dictionary, the command dictionary and the trie together.
    // One left behind would still list or suggest a command that cannot run.
    EXPECT_FALSE(h.backend.masterDictionary().ContainsKey("tmp.cmd"));
    EXPECT_FALSE(h.backend.commandDictionary().ContainsKey("tmp.cmd"));
    EXPECT_FALSE(h.backend.commandsTrie().ContainsKey("tmp.cmd"));
    h.backend.ExecuteLine("console.list");
    EXPECT_EQ(h.Take().back().find("tmp.cmd"), std::string::npos);
    // Registering again must work as if for the first time, which shows that the removal left
    // nothing behind.
    EXPECT_TRUE(h.backend.RegisterCommand(
        "tmp.cmd", &owner, [](const Tokens&) {}, ""));
    EXPECT_TRUE(h.backend.commandsTrie().ContainsKey("tmp.cmd"));
    h.backend.RemoveCommandIfExists("not.there", &owner);  // no such command: nothing happens
}

TEST(ConsoleBackend, CommandWithoutCallbackSaysSo) {
    Harness h;
    // Built directly and put in no registry, so it has no callback and no echo row comes first.
    // The message quotes the whole line, not just the name.
    internal::Command bare("bare", "", &h.backend);
    bare.Execute("bare 1 2");
    EXPECT_EQ(h.Take(), (Rows{"Missing target method for command: bare 1 2"}));
}

TEST(ConsoleBackend, ANameOfAnotherKindIsRefused) {
    Harness h;
    int owner = 0;
    ASSERT_TRUE(h.backend.RegisterVariable<std::int32_t>([](std::int32_t) {}, &owner, "v.size", ""));
    struct Case {
        // Each attempt is a closure, so the registration runs inside the loop below and its rows
        // can be told apart from those of the other cases.
        std::function<bool()> attempt;
        const char* expectedRow;
    };
    const Case cases[] = {
        {[&] {
             return h.backend.RegisterCommand(
                 "v.size", &owner, [](const Tokens&) {}, "");
         },
         "Cannot register the console command v.size : the name is already registered as a variable, this is not "
         "allowed."},
        {[&] { return h.backend.RegisterVariable<float>([](float) {}, &owner, "v.size", ""); },
         "Console variable v.size is already registered with another type, this is not allowed."},
        {[&] { return h.backend.RegisterVariable<float>([](float) {}, &owner, "quit", ""); },
         "Cannot register the console variable quit : the name is already registered as a command, this is not "
         "allowed."},
    };
    for (const auto& c : cases) {
        h.Take();
        EXPECT_FALSE(c.attempt());
        EXPECT_EQ(h.Take(), (Rows{kErr + c.expectedRow + "</color>"}));
    }
    // A refused registration must change nothing: still the two built-in commands plus v.size, and
    // one variable.
    EXPECT_EQ(h.backend.masterDictionary().Keys(), (Rows{"console.list", "quit", "v.size"}));
    EXPECT_EQ(h.backend.commandsTrie().Count(), 3);
    EXPECT_EQ(h.backend.variableDictionary().Count(), 1);
}

// Adds one int variable whose setter appends to values, so a test sees how often it ran as well as
// what it got. The base class is complete before the constructor body runs, so the backend is
// ready for the registration.
struct VariableHarness : Harness {
    VariableHarness() {
        backend.RegisterVariable<std::int32_t>([this](std::int32_t v) { values.push_back(v); }, this, "console.size",
                                               "Only 1,2,3");
    }
    std::vector<std::int32_t> values;
};

TEST(ConsoleBackend, VariableSetWithExtraBlanks) {
    VariableHarness h;
    h.backend.ExecuteLine("  console.size    3  ");
    // The echo repeats the line with its blanks, but the value is taken from the split without
    // them. Commands with plain callbacks get the empty tokens as well.
    EXPECT_EQ(h.Take(), (Rows{kCmd + "  console.size    3  </color>", "console.size has been set to 3"}));
    EXPECT_EQ(h.values, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(h.backend.commandHistory().back(), "  console.size    3  ");
}

TEST(ConsoleBackend, VariableSetWithExtraParameters) {
    VariableHarness h;
    h.backend.ExecuteLine("console.size 2 3 x");
    // Four tokens are the name, the value and two extras. Each extra gets a quoted row of its own,
    // the value 2 is still applied, and the closing row reads "is set to" instead of "has been set
    // to".
    EXPECT_EQ(h.Take(), (Rows{kCmd + "console.size 2 3 x</color>", "Warning: 2additional parameters will be dropped:",
                              "\"3\"", "\"x\"", "console.size is set to 2"}));
    EXPECT_EQ(h.values, (std::vector<std::int32_t>{2}));
}

TEST(ConsoleBackend, VariableWithoutValueOnlyEchoes) {
    VariableHarness h;
    h.backend.ExecuteLine("console.size");
    EXPECT_EQ(h.Take(), (Rows{kCmd + "console.size</color>"}));
    EXPECT_TRUE(h.values.empty());
    // The split is called directly because ExecuteLine returns on a blank line before it could
    // report missing parameters.
    EXPECT_EQ(h.backend.CVarParameterSplit("  "), Tokens{});
    EXPECT_EQ(h.Take(), (Rows{"Error: not enough parameters to set or display the value of a console variable."}));
}

TEST(ConsoleBackend, VariableWithABadValueLogsOneErrorAndSetsNothing) {
    // The whole token must read as an int: trailing letters, a comma or a decimal point spoil it,
    // and 99999999999 is above the int32 limit of 2147483647. A fresh harness for each value keeps
    // the cases apart.
    for (const char* value : {"abc", "12abc", "1,5", "1.5", "99999999999"}) {
        VariableHarness h;
        bool executed = false;
        h.backend.OnExecutedCommand.Add([&](const std::string&, const Command&) { executed = true; });
        const std::string line = std::string("console.size ") + value;
        EXPECT_NO_THROW(h.backend.ExecuteLine(line));
        const Rows rows = h.Take();
        ASSERT_EQ(rows.size(), 2u) << value;
        EXPECT_EQ(rows[0], kCmd + line + "</color>");
        // rfind with position 0 matches just at the start of the row, so the wording after the
        // quoted name is left open.
        EXPECT_EQ(rows[1].rfind(kErr + "console.size: \"", 0), 0u) << rows[1];
        EXPECT_TRUE(h.values.empty());
        // A failed conversion suppresses the executed event, yet the line still goes into the
        // history.
        EXPECT_FALSE(executed);
        EXPECT_EQ(h.backend.commandHistory().back(), line);
    }
}

TEST(ConsoleBackend, VariableSettersPerOwner) {
    Harness h;
    int a = 0, b = 0;
    std::vector<std::string> calls;
    h.backend.RegisterVariable<float>([&](float v) { calls.push_back("a" + std::to_string(v)); }, &a, "f.scale", "");
    h.backend.RegisterVariable<float>([&](float v) { calls.push_back("b" + std::to_string(v)); }, &b, "f.scale", "");
    // An owner may hold one setter per variable; a second one throws, as it does for commands.
    EXPECT_THROW(h.backend.RegisterVariable<float>([](float) {}, &a, "f.scale", ""), std::invalid_argument);
    h.backend.ExecuteLine("f.scale 0.5");
    EXPECT_EQ(calls, (Rows{"a0.500000", "b0.500000"}));
    h.backend.UnregisterVariable<float>("f.scale", &a);
    EXPECT_THROW(h.backend.UnregisterVariable<float>("f.scale", &a), std::out_of_range);
    // The type is part of the match. With int32 asked for and float registered, the call returns
    // without touching the setter of b.
    h.backend.UnregisterVariable<std::int32_t>("f.scale", &b);  // another type: left alone
    EXPECT_TRUE(h.backend.variableDictionary().ContainsKey("f.scale"));
    // This drops the last setter, so the variable's name goes too, from the master dictionary and
    // the trie alike.
    h.backend.UnregisterVariable<float>("f.scale", &b);
    EXPECT_FALSE(h.backend.masterDictionary().ContainsKey("f.scale"));
    EXPECT_FALSE(h.backend.commandsTrie().ContainsKey("f.scale"));
}

TEST(ConsoleBackend, UnregisterAVariableByEntry) {
    VariableHarness h;
    // The reference leads to an object held by the registries. It must not be used after the call
    // below, which may release that object.
    const Command& entry = *h.backend.variableDictionary().At("console.size");
    h.backend.UnregisterVariable(entry);
    EXPECT_FALSE(h.backend.masterDictionary().ContainsKey("console.size"));
}

TEST(ConsoleBackend, NothingThrownByACommandLeavesTheLine) {
    Harness h;
    int owner = 0;
    bool executed = false;
    h.backend.OnExecutedCommand.Add([&](const std::string&, const Command&) { executed = true; });
    h.backend.RegisterCommand(
        "boom", &owner, [](const Tokens&) { throw std::runtime_error("kaput"); }, "");
    // ExecuteLine catches what the callback throws and turns its text into one error row. The line
    // counts as not executed but is still remembered.
    EXPECT_NO_THROW(h.backend.ExecuteLine("boom"));
    EXPECT_EQ(h.Take(), (Rows{kCmd + "boom</color>", kErr + "kaput</color>"}));
    EXPECT_FALSE(executed);
    EXPECT_EQ(h.backend.commandHistory().back(), "boom");
}

TEST(ConsoleBackend, ExecutedCommandEventCarriesTheLineAndTheEntry) {
    Harness h;
    std::string line, name;
    // Listeners get the raw line, with its leading blank and surplus word, together with the entry
    // it resolved to.
    h.backend.OnExecutedCommand.Add([&](const std::string& l, const Command& c) {
        line = l;
        name = c.name();
    });
    h.backend.ExecuteLine(" console.list x");
    EXPECT_EQ(line, " console.list x");
    EXPECT_EQ(name, "console.list");
}

TEST(ConsoleBackend, CommandMayUnregisterItselfWhileRunning) {
    Harness h;
    int owner = 0;
    // The callback removes the last registration of its own command while it is being called. The
    // backend must keep the entry and the callback alive until that call returns, or it would go
    // on in freed memory.
    h.backend.RegisterCommand(
        "once", &owner, [&](const Tokens&) { h.backend.RemoveCommandIfExists("once", &owner); }, "");
    h.backend.ExecuteLine("once");
    EXPECT_FALSE(h.backend.masterDictionary().ContainsKey("once"));
}

TEST(ConsoleBackend, HistoriesAreBounded) {
    Harness h(false);
    // Writes 0 up to the limit plus 4, so the five oldest lines are pushed out and "5" becomes the
    // front.
    for (std::size_t i = 0; i < ConsoleBackend::kMaxOutputHistory + 5; ++i) h.backend.WriteLine(std::to_string(i));
    EXPECT_EQ(h.backend.outputHistory().size(), ConsoleBackend::kMaxOutputHistory);
    EXPECT_EQ(h.backend.outputHistory().front(), "5");
    // Unknown names fill the history as well. Three lines over the limit push out x0 to x2.
    for (std::size_t i = 0; i < ConsoleBackend::kMaxCommandHistory + 3; ++i)
        h.backend.ExecuteLine("x" + std::to_string(i));
    EXPECT_EQ(h.backend.commandHistory().size(), ConsoleBackend::kMaxCommandHistory);
    EXPECT_EQ(h.backend.commandHistory().front(), "x3");
}

TEST(ConsoleBackend, ParameterSplitWithARequiredCount) {
    Harness h;
    // The required count leaves the name out: "cmd a" has one parameter where two are wanted. The
    // shortage is reported, but the tokens are returned all the same.
    EXPECT_EQ(h.backend.CComParameterSplit("cmd a", 2), (Tokens{"cmd", "a"}));
    EXPECT_EQ(h.Take(), (Rows{"Error: not enough parameters for command. Expected 2 found 1"}));
    // Four parameters against two required gives two surplus ones. They are announced as dropped,
    // yet the returned list still holds them, so a caller must not take its size as the required
    // count.
    EXPECT_EQ(h.backend.CComParameterSplit(" cmd  a b c d ", 2), (Tokens{"cmd", "a", "b", "c", "d"}));
    EXPECT_EQ(h.Take(), (Rows{"Warning: 2additional parameters will be dropped:", "\"c\"", "\"d\""}));
    EXPECT_EQ(h.backend.CComParameterSplit("cmd a b", 2).size(), 3u);
    EXPECT_TRUE(h.Take().empty());
}

TEST(ConsoleBackend, EchoAndNumberedDump) {
    Harness h;
    // Echo skips the command name and joins the rest with single blanks. The empty token therefore
    // shows as two blanks between a and b.
    h.backend.Echo({"echo", "a", "", "b"});
    EXPECT_EQ(h.Take(), (Rows{"a  b"}));
    std::string stack;
    // Ten lines bring the numbers to two digits, which shows the padding: "1  f1" lines up with
    // "10 f10". The line breaks added at the end must not produce numbered rows.
    for (int i = 1; i <= 10; ++i) stack += "f" + std::to_string(i) + "\n";
    stack += "\n\n";
    h.backend.DumpCallStack(stack);
    const Rows rows = h.Take();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "1  f1");
    EXPECT_EQ(rows[8], "9  f9");
    EXPECT_EQ(rows[9], "10 f10");
    h.backend.DumpCallStack("\r\n\n");
    EXPECT_TRUE(h.Take().empty());
    h.backend.DumpCallStack("a\r\nb");  // CR and LF each split, empty lines kept inside
    EXPECT_EQ(h.Take(), (Rows{"1  a", "2  ", "3  b"}));
}

// --- members declared by classes of the program ---

struct Target {
    std::vector<std::string> calls;
    std::int32_t level = 0;
    float speed = 1.0f;
    bool god = false;
    // An int and a float side by side show that each argument is converted to its own parameter's
    // type.
    void Teleport(std::int32_t x, float y) { calls.push_back(std::to_string(x) + "/" + std::to_string(y)); }
    void Ping() { calls.push_back("ping"); }
    void SetSpeed(float s) { speed = s; }
};

struct MemberHarness {
    MemberHarness() {
        // Calling a member goes through this list, so one console line acts on both targets. It is
        // evaluated again on each call and points into this object, which therefore must not move.
        auto live = [this] { return std::vector<Target*>{&one, &two}; };
        ConsoleClassRecord cheats;
        cheats.className = "Cheats";
        // With false, the given text is the complete command name.
        cheats.methods.push_back(BindMethod<Target>(ConsoleCommandAttribute("cheat.teleport", "moves", false),
                                                    "Teleport", &Target::Teleport, live));
        // With true, the text is a prefix and the method name is appended, so "cheat" and "Ping"
        // give "cheat.Ping".
        cheats.methods.push_back(
            BindMethod<Target>(ConsoleCommandAttribute("cheat", true), "Ping", &Target::Ping, live));
        cheats.fields.push_back(
            BindField<Target>(ConsoleVariableAttribute("cheat.level"), "level", &Target::level, live));
        cheats.fields.push_back(
            BindField<Target>(ConsoleVariableAttribute("cheat.god", "invulnerable"), "god", &Target::god, live));
        cheats.properties.push_back(
            BindProperty<Target>(ConsoleVariableAttribute("cheat.speed"), "Speed", &Target::SetSpeed, live));
        // Taken names are refused.
        cheats.methods.push_back(
            BindMethod<Target>(ConsoleCommandAttribute("quit", "", false), "Ping", &Target::Ping, live));
        cheats.properties.push_back(
            BindProperty<Target>(ConsoleVariableAttribute("cheat.level"), "Level", &Target::SetSpeed, live));
        table.AddClass(std::move(cheats));
        // The subscription has to come before the backend is built, because the refusals are
        // logged during its construction and would be missed afterwards.
        logId =
            EngineLog::Subscribe([this](const std::string& text, const std::string&, LogType) { log.push_back(text); });
        harness = std::make_unique<Harness>(true, table);
    }
    // The log handler captures this and the engine log outlives the object, so the subscription
    // must end here.
    ~MemberHarness() { EngineLog::Unsubscribe(logId); }
    Target one, two;
    ConsoleMemberTable table;
    Rows log;
    platform::log::SubscriptionId logId = 0;
    std::unique_ptr<Harness> harness;
};

TEST(ConsoleBackendMembers, CollectsMethodsFieldsAndPropertiesInOrder) {
    MemberHarness m;
    const auto& b = m.harness->backend;
    // The order fits a trie walk that visits branches as they were added. The cheat names share
    // their 'c' with console.list, so they come before quit although quit was registered earlier.
    EXPECT_EQ(b.commandsTrie().Keys(), (Rows{"console.list", "cheat.teleport", "cheat.Ping", "cheat.level", "cheat.god",
                                             "cheat.speed", "quit"}));
    EXPECT_EQ(b.attributeCommandsDictionary().Keys(), (Rows{"cheat.Ping", "cheat.teleport"}));
    EXPECT_EQ(b.variableDictionary().Keys(), (Rows{"cheat.god", "cheat.level", "cheat.speed"}));
    EXPECT_EQ(b.masterDictionary().At("cheat.level")->description(), "no description");
    // The refusals reach the engine log only: capture starts after collection.
    EXPECT_EQ(m.log, (Rows{"Multiple Attribute ConsoleCommands with the same name: quit , this is not allowed.",
                           "Multiple Attribute Variables with the same name: cheat.level , this is not allowed."}));
    EXPECT_TRUE(m.harness->rows.empty());
    // Fields and properties look alike in the registries, so the casts check which kind of entry
    // was built for each.
    EXPECT_NE(dynamic_cast<const internal::FieldCommand*>(b.masterDictionary().At("cheat.god").get()), nullptr);
    EXPECT_NE(dynamic_cast<const internal::PropertyCommand*>(b.masterDictionary().At("cheat.speed").get()), nullptr);
}

TEST(ConsoleBackendMembers, MethodCommandsConvertTheirParameters) {
    MemberHarness m;
    auto& h = *m.harness;
    h.backend.ExecuteLine("cheat.teleport 3");
    // One argument for two parameters is refused before any call is made.
    EXPECT_EQ(h.Take(), (Rows{kCmd + "cheat.teleport 3</color>", "Wrong parameters count"}));
    h.backend.ExecuteLine("cheat.teleport 3 x");
    // The index in the message counts from zero, so param(1) is the second argument.
    EXPECT_EQ(h.Take(), (Rows{kCmd + "cheat.teleport 3 x</color>", "param(1) -\"x\" is not a valid float"}));
    // The 3 converted without trouble, but no target may be called until each argument has
    // converted.
    EXPECT_TRUE(m.one.calls.empty());
    // Member commands skip extra blanks and ignore a surplus argument without a warning. Both
    // targets receive the call.
    h.backend.ExecuteLine("  cheat.teleport  3 1.5 surplus ");
    EXPECT_EQ(m.one.calls, (Rows{"3/1.500000"}));
    EXPECT_EQ(m.two.calls, (Rows{"3/1.500000"}));
    h.backend.ExecuteLine("cheat.Ping");
    EXPECT_EQ(m.two.calls.back(), "ping");
}

TEST(ConsoleBackendMembers, FieldAndPropertyVariablesWriteEveryLiveComponent) {
    MemberHarness m;
    auto& h = *m.harness;
    h.backend.ExecuteLine("cheat.level 4");
    // A bool variable accepts 1 as true.
    h.backend.ExecuteLine("cheat.god 1");
    h.backend.ExecuteLine("cheat.speed 2.5");
    EXPECT_EQ(m.one.level, 4);
    EXPECT_EQ(m.two.level, 4);
    EXPECT_TRUE(m.two.god);
    EXPECT_FLOAT_EQ(m.one.speed, 2.5f);
    h.Take();
    h.backend.ExecuteLine("cheat.level many");
    EXPECT_EQ(h.Take(), (Rows{kCmd + "cheat.level many</color>",
                              "command/variable | cheat.level : \"many\" is not a valid int"}));
    // A value that does not convert leaves the earlier 4 in place.
    EXPECT_EQ(m.one.level, 4);
    h.backend.ExecuteLine("cheat.level");  // no value: nothing
    EXPECT_EQ(h.Take(), (Rows{kCmd + "cheat.level</color>"}));
}

}  // namespace
}  // namespace developer_console::backend
