#include "app/modules.h"

#include "platform/host/host.h"

namespace hexisland {

void RegisterModules(platform::host::Host& host) {
    // One call per module, e.g. core::RegisterComponents(); host.AddService(...);
    (void)host;
}

}  // namespace hexisland
