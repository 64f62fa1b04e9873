#pragma once
// Loads the window's back ends from the desktop module, which is installed next to the
// executable. The module is looked for beside the executable's real file (/proc/self/exe),
// never at a path from the environment or the command line, so that nothing from outside
// chooses the code that is loaded. It stays loaded for the life of the process.

#include "app/modules.h"

namespace hexisland {

// Throws std::runtime_error naming the module and the dynamic loader's reason when the
// module is missing or unusable, or when the executable's own path cannot be read.
DesktopBackends LoadDesktopBackends();

}  // namespace hexisland
