/*
 * Ties one backend and one window to the life of a component and routes the static calls to the
 * current console. Awake builds the backend first, since the window is constructed from a
 * reference to it; before that, the frame and GUI steps do nothing. Static calls look the console
 * up each time and return silently while it has no backend.
 */
#include "developer_console/console.h"

#include "platform/time/time.h"

namespace developer_console {

namespace {
Console* g_instance = nullptr;
}

Console::Console() = default;

Console::Console(ConsoleOptions options) : consoleOptions(std::move(options)) {}

Console::~Console() {
    // Id 0 means that Awake never subscribed.
    if (stateRelay_ != 0) gui::ConsoleGui::OnStateChanged().Remove(stateRelay_);
    m_gui.reset();  // the window hands its names back to the backend first
    m_backend.reset();
    if (g_instance == this) g_instance = nullptr;
}

void Console::Awake() {
    // A repeated call keeps the backend, and with it the registered names.
    if (m_backend) return;
    g_instance = this;
    m_backend = std::make_unique<backend::ConsoleBackend>(consoleOptions.LogHandler, consoleOptions);
    m_gui = std::make_unique<gui::ConsoleGui>(*m_backend, consoleOptions);
    // Inside the lambda the name resolves to Console's own static event, so no pointer to this
    // console is captured.
    stateRelay_ = gui::ConsoleGui::OnStateChanged().Add([](bool open) { OnStateChanged()(open); });
}

void Console::Update() { Tick(platform::time::Time::deltaTime()); }

void Console::Tick(float deltaTime) {
    if (m_gui) m_gui->Update(deltaTime);
}

void Console::OnGUI() {
    if (m_gui) m_gui->OnGUI();
}

Console* Console::instance() {
    if (!g_instance) {
        // The found console is remembered, though its backend stays null until its Awake has run.
        if (auto* scene = platform::scene::Scene::active()) g_instance = scene->FindObjectOfType<Console>();
    }
    return g_instance;
}

backend::ConsoleBackend* Console::Backend() {
    Console* console = instance();
    return console ? console->m_backend.get() : nullptr;
}

Multicast<bool>& Console::OnStateChanged() {
    static Multicast<bool> event;
    return event;
}

void Console::AddCommand(const std::string& name, const std::string& description, const void* owner,
                         std::function<void(const std::vector<std::string>&)> callback) {
    if (auto* b = Backend()) b->RegisterCommand(name, owner, std::move(callback), description);
}

void Console::RemoveCommand(const std::string& name, const void* owner) {
    if (auto* b = Backend()) b->RemoveCommandIfExists(name, owner);
}

void Console::ExecuteLine(const std::string& line) {
    if (auto* b = Backend()) b->ExecuteLine(line);
}

void Console::WriteLine(const std::string& message) {
    if (auto* b = Backend()) b->WriteLine(message);
}

}  // namespace developer_console
