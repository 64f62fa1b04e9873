#pragma once
// The desktop window of the host: SDL2 video with an OpenGL 3.3 core context.
//
//   host.SetWindow(std::make_unique<platform::host::SdlWindow>());
//
// It opens at --window WxH, or else at the largest 9:16 portrait size that fits the
// display's usable area less the window's frame, and stays resizable. Window events become
// the host's focus and pause changes (focus lost or gained; minimised, restored, sent to or
// back from the background); Application's screen size follows the drawable size every
// frame.

#include "platform/host/host.h"

namespace platform::host {

class SdlWindow final : public IHostWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Open(const HostOptions& options) override;
    bool PumpEvents(Host& host) override;
    void ClearFrame() override;
    void Present(int swapInterval) override;
    void Close() override;
    SDL_Window* sdlWindow() const override { return window_; }
    void* glContext() const override { return glContext_; }

private:
    void SyncScreenSize();

    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    int appliedSwapInterval_ = -1;
};

}  // namespace platform::host
