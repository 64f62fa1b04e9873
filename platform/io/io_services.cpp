/*
 * Builds the input, UI, audio and trace services and adds them to the host in the order their
 * frame work has to run: input is polled before the UI processes it. The script and the trace list
 * are read first, so a bad one throws before anything is registered or added. At start-up each
 * service except the UI one installs its part in process-wide state (the input source, the audio
 * back end, the trace sink), and at shut-down each one clears what it used.
 */
#include "platform/io/io_services.h"

#include <iostream>

#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/input/scripted_source.h"
#include "platform/time/time.h"
#include "platform/trace/trace.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"

namespace platform::io {

void AddIoServices(host::Host& host, const IoOptions& options) {
    std::optional<input::InputScript> script;
    if (!options.scriptFile.empty()) script = input::LoadInputScript(options.scriptFile);
    if (!options.traceList.empty()) {
        // Validates the list now, so that a typo stops the program before it starts.
        trace::Trace::EnableList(options.traceList);
        // EnableList also switched the categories on; they stay off until TraceService::OnStart
        // enables the same list.
        trace::Trace::DisableAll();
    }
    ui::RegisterUiComponents();
    audio::RegisterAudioComponents();
    host.AddService(std::make_unique<InputService>(std::move(script), options.windowInput));
    host.AddService(std::make_unique<UiEventService>());
    host.AddService(std::make_unique<AudioService>(options.windowAudio));
    if (!options.traceList.empty())
        host.AddService(
            std::make_unique<TraceService>(options.traceList, options.traceOut ? options.traceOut : &std::cout));
}

InputService::InputService(std::optional<input::InputScript> script, std::function<WindowInput()> windowInput)
    : pendingScript_(std::move(script)), makeWindowInput_(std::move(windowInput)) {}

void InputService::OnStart(host::Host& host) {
    if (pendingScript_) {
        scripted_ = std::make_shared<input::ScriptedInputSource>(std::move(*pendingScript_));
        // A moved-from optional still holds a value, so without the reset a second start would
        // build a source from an emptied script.
        pendingScript_.reset();
        // The handler asks the host for its scene at each click, so a change of scene is followed.
        // The host must outlive the handler.
        host::Host* h = &host;
        scripted_->SetClickHandler(
            [h](const std::string& object) { return ui::EventSystem::ClickObject(h->scene(), object); });
        input::Input::SetSource(scripted_);
    } else if (!host.headless() && makeWindowInput_) {
        window_ = makeWindowInput_();
        input::Input::SetSource(window_.source);
    } else {
        input::Input::SetSource(nullptr);
    }
}

void InputService::HandleSdlEvent(host::Host&, const SDL_Event& event) {
    // feed is empty while a script drives the input and in a headless run; window events are then
    // dropped, and calling the empty function would throw.
    if (window_.feed) window_.feed(event);
}

void InputService::BeginFrame(host::Host&) { input::Input::Poll(); }

void InputService::OnShutdown(host::Host&) { input::Input::Reset(); }

void UiEventService::BeginFrame(host::Host& host) { ui::EventSystem::Process(host.scene()); }

void UiEventService::OnShutdown(host::Host&) { ui::EventSystem::Reset(); }

AudioService::AudioService(std::function<std::unique_ptr<audio::IAudioBackend>()> windowAudio)
    : makeWindowAudio_(std::move(windowAudio)) {}

void AudioService::OnStart(host::Host& host) {
    if (host.headless() || !makeWindowAudio_) {
        // Nobody reads the calls of a headless run (the trace prints what it wants).
        auto recorder = std::make_unique<audio::AudioRecorder>();
        recorder->SetRecordCalls(false);
        audio::AudioSystem::SetBackend(std::move(recorder));
    } else {
        audio::AudioSystem::SetBackend(makeWindowAudio_());
    }
}

void AudioService::OnShutdown(host::Host&) { audio::AudioSystem::Shutdown(); }

TraceService::TraceService(std::string list, std::ostream* out) : list_(std::move(list)), out_(out) {}

void TraceService::OnStart(host::Host&) {
    trace::Trace::EnableList(list_);
    // The sink outlives this call, so it takes a copy of the pointer. The stream has to live until
    // OnShutdown removes the sink.
    std::ostream* out = out_;
    trace::Trace::SetSink([out](std::string_view type, std::string_view text) {
        // Fields inside the text are tab-separated already; a line break would split it.
        std::string line = std::to_string(time::Time::frameCount());
        line += '\t';
        line += type;
        line += '\t';
        // In frame 12, type ui with the text "a", a line break and "b" gives one line: 12, tab,
        // ui, tab, a\nb.
        for (char c : text) {
            if (c == '\n') line += "\\n";
            else if (c == '\r') line += "\\r";
            else line += c;
        }
        line += '\n';
        *out << line << std::flush;
    });
}

void TraceService::OnShutdown(host::Host&) {
    trace::Trace::SetSink(nullptr);
    trace::Trace::DisableAll();
}

}  // namespace platform::io
