/*
 * Assembles the input systems in a fixed order: touch state is written ahead of the swipe check,
 * and the button listeners stand ahead of the button cleanup.
 */
#include "input/input_group_systems.h"

#include "entity/input/input_cleanup_systems.h"
#include "entity/input/input_event_systems.h"
#include "input/button_listener_systems.h"
#include "input/touch_systems.h"

namespace Core::Input {

InputGroupSystems::InputGroupSystems(Contexts* contexts) {
    Add<TouchDetectSystem>(contexts);
    // Finds the touch entity at each Execute, so only its place after the touch writer matters,
    // not when it is built.
    Add<InputSwipeSystem>(contexts);
    Add<JoystickListenerSystem>(contexts);  // after TouchDetectSystem: holds the touch entity
    Add<OpenStoreButtonListenerSystem>(contexts);
    Add<OpenMainMenuButtonListenerSystem>(contexts);
    Add<StartGameButtonListenerSystem>(contexts);
    Add<RestartGameButtonListenerSystem>(contexts);
    Add<CompleteGameButtonListenerSystem>(contexts);
    Add<StoreGetRandomSimpleStoreItemButtonListenerSystem>(contexts);
    Add<InputCleanupSystems>(contexts);
    Add<InputEventSystems>(contexts);
}

}  // namespace Core::Input
