#include "platform/ui/joystick.h"

#include "platform/scene/registry.h"

namespace platform::ui {

void Joystick::Update() {}

void RegisterJoystick() {
    static bool done = false;
    if (done) return;
    done = true;
    scene::ComponentRegistry::Register<Joystick>("Joystick")
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone);
}

}  // namespace platform::ui
