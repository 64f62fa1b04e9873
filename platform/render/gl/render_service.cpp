/*
 * Holds the renderer from start to shutdown; if its construction throws, a warning is logged and
 * the pointer stays null, which makes Render return early.
 */
#include "platform/render/gl/render_service.h"

#include <SDL.h>

#include <exception>
#include <string>

#include "platform/log/engine_log.h"
#include "platform/render/gl/gl_renderer.h"

namespace platform::render {

RenderService::RenderService() = default;
// Defined here because unique_ptr can delete GlRenderer only where its type is complete.
RenderService::~RenderService() = default;

void RenderService::OnStart(host::Host& host) {
    if (host.headless() || !host.window()) return;
    try {
        renderer_ = std::make_unique<GlRenderer>();
    } catch (const std::exception& e) {
        log::EngineLog::Warning(std::string("The game is not drawn in the window: ") + e.what());
    }
}

void RenderService::Render(host::Host& host) {
    if (!renderer_) return;
    int w = 0, h = 0;
    // Size in pixels, which can exceed the window size on high-DPI displays.
    SDL_GL_GetDrawableSize(host.window(), &w, &h);
    renderer_->DrawFrame(host.scene(), w, h);
}

void RenderService::OnShutdown(host::Host&) { renderer_.reset(); }

}  // namespace platform::render
