// hexisland: the game executable. Runs the start scene in a window, or headless when there
// is no display or with --headless (see platform/host/host.h for the options).

#include "app/modules.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    return platform::host::Main(argc, argv, hexisland::RegisterModules, hexisland::ExtraOptions());
}
