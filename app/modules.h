#pragma once
// The game's composition root: every module registers its scene components and adds its
// host services (input, GUI, audio, drawing) here, before the host runs.

namespace platform::host {
class Host;
}

namespace hexisland {

void RegisterModules(platform::host::Host& host);

}  // namespace hexisland
