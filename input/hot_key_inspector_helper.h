#pragma once
// An editor marker for the objects that document the debug keys; it does nothing at run time.

#include "platform/scene/scene.h"

namespace Core::EditorHelpers {

class HotKeyInspectorHelper : public platform::scene::Component {};

}  // namespace Core::EditorHelpers
