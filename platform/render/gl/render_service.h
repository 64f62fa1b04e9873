#pragma once
// The host service that draws the scene in the window (platform/render/gl_renderer.h) after
// every frame. Headless it does nothing at all; add it before the GUI service so that the
// developer console draws over the game.

#include <memory>

#include "platform/host/host.h"

namespace platform::render {

class GlRenderer;

class RenderService : public host::IHostService {
public:
    RenderService();
    ~RenderService() override;
    void OnStart(host::Host& host) override;
    void Render(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
    // The window's renderer; nullptr headless or when it could not be made.
    GlRenderer* renderer() const { return renderer_.get(); }

private:
    std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace platform::render
