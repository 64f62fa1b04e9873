/*
 * Composes the game with linked-in back ends, without loading the module.
 */
#include "app/desktop_backends.h"

namespace hexisland {

void RegisterModules(platform::host::Host& host) { RegisterGame(host, MakeDesktopBackends()); }

}  // namespace hexisland
