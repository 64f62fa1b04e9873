/*
 * Polls the number keys on each Execute and raises the matching transition flag on the AppState
 * entity; it performs no state change itself.
 */
#include "input/editor_input_system.h"

#include "input/button_listener_systems.h"
#include "platform/input/input.h"

namespace Core::DeveloperMode {

void EditorInputSystem::Execute() {
    using platform::input::Input;
    using platform::input::KeyCode;
    // Looked up every frame: this system is built before the AppState entity exists.
    const bool game = Input::GetKeyDown(KeyCode::Alpha1);
    const bool victory = Input::GetKeyDown(KeyCode::Alpha2);
    const bool defeat = Input::GetKeyDown(KeyCode::Alpha3);
    if (!game && !victory && !defeat) return;
    // Reached only on a frame with a fresh key press, so a missing AppState entity costs one error
    // line per press.
    StateEntity* appState = Core::Input::AppStateEntityFor(_contexts, "EditorInputSystem");
    if (appState == nullptr) return;
    if (game) appState->transitionGame(true);
    if (victory) appState->transitionVictory(true);
    if (defeat) appState->transitionDefeat(true);
}

}  // namespace Core::DeveloperMode
