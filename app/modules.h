#pragma once
// The executable's wiring: the game's types (game/) and the host services of the window and
// of headless runs (input, GUI, audio, trace), added before the host runs.

#include <vector>

#include "platform/host/host.h"

namespace hexisland {

// The services' own command-line options (--script, --trace).
std::vector<platform::host::ExtraOption> ExtraOptions();

// Registers the modules' types and adds their host services. Throws for a bad --script
// file or --trace list (the host prints the message and exits with status 2).
void RegisterModules(platform::host::Host& host);

}  // namespace hexisland
