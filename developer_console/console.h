#pragma once
// The developer console's scene component: creates the backend and the window when it is
// created (Awake), runs the window's frame step every frame (Update, with Time::deltaTime)
// and its GUI step in every GUI pass (OnGUI), and offers a static facade that does nothing
// while no console exists. Scene files name it "Console" (RegisterConsoleComponent).
//
// The lifecycle methods are plain public methods, so a console also runs outside a scene:
//   Console console(options);
//   console.Awake();
//   console.Tick(deltaTime);   // the frame step with an explicit frame time
//   console.OnGUI();

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "developer_console/console_backend.h"
#include "developer_console/console_gui.h"
#include "developer_console/multicast.h"
#include "platform/scene/scene.h"

namespace developer_console {

class Console : public platform::scene::Component {
public:
    Console();
    explicit Console(ConsoleOptions options);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleOptions consoleOptions;  // read when the console is created

    // --- lifecycle ---
    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void Tick(float deltaTime);

    backend::ConsoleBackend* backend() const { return m_backend.get(); }
    gui::ConsoleGui* window() const { return m_gui.get(); }

    // --- static facade ---
    // The console created last while it lives, else the first console of the active scene
    // (nullptr when there is none).
    static Console* instance();
    static void AddCommand(const std::string& name, const std::string& description, const void* owner,
                           std::function<void(const std::vector<std::string>&)> callback);
    static void RemoveCommand(const std::string& name, const void* owner);
    static void ExecuteLine(const std::string& line);
    static void WriteLine(const std::string& message);
    template <typename T>
    static void AddVariable(const std::string& name, const std::string& description, std::function<void(T)> setter,
                            const void* owner) {
        if (auto* b = Backend()) b->RegisterVariable<T>(std::move(setter), owner, name, description);
    }
    template <typename T>
    static void RemoveVariable(const std::string& name, const void* owner) {
        if (auto* b = Backend()) b->UnregisterVariable<T>(name, owner);
    }
    // Raised when the window opens (true) or closes (false).
    static Multicast<bool>& OnStateChanged();

private:
    static backend::ConsoleBackend* Backend();

    std::unique_ptr<backend::ConsoleBackend> m_backend;
    std::unique_ptr<gui::ConsoleGui> m_gui;
    Multicast<bool>::Id stateRelay_ = 0;
};

}  // namespace developer_console
