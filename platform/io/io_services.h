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
//   InputService      picks the input source (script when given, else the window's input
//                     in a window, else none), feeds the window's events to it,
//                     Input::Poll() at the start of every frame
//   UiEventService    EventSystem::Process() right after, before the scene's Update
//   AudioService      the audio back end: the recorder headless (playing state only, no
//                     call record), the window's audio in a window; closed at shut-down
//   TraceService      enables the --trace categories and prints their lines to standard
//                     output as "<frame>\t<type>\t<text>", like the headless log lines
// AddIoServices also registers the UI and audio scene components and the clip loaders.
// The window's input and audio are the desktop back ends (SDL input, SDL_mixer), which the
// executable hands in through IoOptions; this library links none of them.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace platform::input {
class ScriptedInputSource;
}

namespace platform::io {

// A desktop input source: polled like any other, and fed every event of the window first.
struct WindowInput {
    std::shared_ptr<input::IInputSource> source;
    std::function<void(const SDL_Event&)> feed;
};

struct IoOptions {
    std::filesystem::path scriptFile;  // empty: no script
    std::string traceList;             // empty: no trace
    std::ostream* traceOut = nullptr;  // default: standard output
    // Made at start-up in a window. Without them a window gets no input and the recorder.
    std::function<WindowInput()> windowInput;
    std::function<std::unique_ptr<audio::IAudioBackend>()> windowAudio;
};

// Registers the components and adds the four services. Throws input::InputScriptError
// ("file:line: problem") for a bad script and trace::TraceError for a bad --trace list;
// print the message and exit with status 2.
void AddIoServices(host::Host& host, const IoOptions& options);

class InputService : public host::IHostService {
public:
    explicit InputService(std::optional<input::InputScript> script = std::nullopt,
                          std::function<WindowInput()> windowInput = {});
    void OnStart(host::Host& host) override;
    void HandleSdlEvent(host::Host& host, const SDL_Event& event) override;
    void BeginFrame(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
    // The scripted source when a script runs (its finished() and failedClicks()).
    input::ScriptedInputSource* script() const { return scripted_.get(); }

private:
    std::optional<input::InputScript> pendingScript_;
    std::function<WindowInput()> makeWindowInput_;
    std::shared_ptr<input::ScriptedInputSource> scripted_;
    WindowInput window_;
};

class UiEventService : public host::IHostService {
public:
    void BeginFrame(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
};

class AudioService : public host::IHostService {
public:
    explicit AudioService(std::function<std::unique_ptr<audio::IAudioBackend>()> windowAudio = {});
    void OnStart(host::Host& host) override;
    void OnShutdown(host::Host& host) override;

private:
    std::function<std::unique_ptr<audio::IAudioBackend>()> makeWindowAudio_;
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
