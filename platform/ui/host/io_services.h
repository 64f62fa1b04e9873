#pragma once
// Host services that wire input, UI pointer events, audio and trace lines into the frame
// loop of platform::host. One call at configure time:
//
//   int main(int argc, char** argv) {
//       return platform::host::Main(argc, argv, [&](platform::host::Host& host) {
//           platform::io::IoOptions io;
//           io.scriptFile = ...;   // --script FILE (headless or not)
//           io.traceList = ...;    // --trace audio,ui
//           platform::io::AddIoServices(host, io);   // throws on a bad script or list
//       });
//   }
//
// What the services do, in the order they are added:
//   InputService      picks the input source (script when given, else SDL events in a
//                     window, else none), feeds SDL events to it, Input::Poll() at the
//                     start of every frame
//   UiEventService    EventSystem::Process() right after, before the scene's Update
//   AudioService      the audio back end: the recorder headless, SDL_mixer in a window
//                     (silent with one warning without a device); closed at shut-down
//   TraceService      enables the --trace categories and prints their lines to standard
//                     output as "<frame>\t<type>\t<text>", like the headless log lines
// AddIoServices also registers the UI and audio scene components and the clip loaders.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "platform/input/input_script.h"

namespace platform::input {
class SdlInputSource;
class ScriptedInputSource;
}  // namespace platform::input

namespace platform::io {

struct IoOptions {
    std::filesystem::path scriptFile;  // empty: no script
    std::string traceList;             // empty: no trace
    std::ostream* traceOut = nullptr;  // default: standard output
};

// Registers the components and adds the four services. Throws input::InputScriptError
// ("file:line: problem") for a bad script and trace::TraceError for a bad --trace list;
// print the message and exit with status 2.
void AddIoServices(host::Host& host, const IoOptions& options);

class InputService : public host::IHostService {
public:
    explicit InputService(std::optional<input::InputScript> script = std::nullopt);
    void OnStart(host::Host& host) override;
    void HandleSdlEvent(host::Host& host, const SDL_Event& event) override;
    void BeginFrame(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
    // The scripted source when a script runs (its finished() and failedClicks()).
    input::ScriptedInputSource* script() const { return scripted_.get(); }

private:
    std::optional<input::InputScript> pendingScript_;
    std::shared_ptr<input::ScriptedInputSource> scripted_;
    std::shared_ptr<input::SdlInputSource> sdl_;
};

class UiEventService : public host::IHostService {
public:
    void BeginFrame(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
};

class AudioService : public host::IHostService {
public:
    void OnStart(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
};

class TraceService : public host::IHostService {
public:
    // The list must be valid (trace::Trace::EnableList throws otherwise).
    TraceService(std::string list, std::ostream* out);
    void OnStart(host::Host& host) override;
    void OnShutdown(host::Host& host) override;

private:
    std::string list_;
    std::ostream* out_;
};

}  // namespace platform::io
