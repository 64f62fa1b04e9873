#pragma once
// The game's composition root: every module registers its scene components and adds its
// host services (input, GUI, audio, drawing) here, before the host runs.

#include <vector>

#include "platform/host/host.h"

namespace hexisland {

// The services' own command-line options (--script, --trace).
std::vector<platform::host::ExtraOption> ExtraOptions();

// Registers the modules' types and adds their host services. Throws for a bad --script
// file or --trace list (the host prints the message and exits with status 2).
void RegisterModules(platform::host::Host& host);

}  // namespace hexisland
