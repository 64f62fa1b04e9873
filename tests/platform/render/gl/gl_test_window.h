#pragma once
// An offscreen SDL window with an OpenGL 3.3 core context for the drawing tests, and pixel
// reads of what was drawn.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/gl/gl_program.h"

namespace platform::render::testing {

// The GL driver keeps allocations of its own for the life of the process. It stays loaded
// to the end (SDL would unload it first), so the leak check can name it and skip it.
inline void KeepGlDriverLoaded() {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0", "libGLdispatch.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

inline bool Near(const Rgb& p, const Rgb& q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

inline Rgb ToRgb(float r, float g, float b) {
    auto c = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {c(r), c(g), c(b)};
}

class GlTestWindow {
public:
    GlTestWindow(int width, int height) : width_(width), height_(height) {
        KeepGlDriverLoaded();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("drawing", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!window_) return;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) SDL_GL_MakeCurrent(window_, context_);
    }
    ~GlTestWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return context_ != nullptr; }
    std::string error() const { return SDL_GetError(); }
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Resize(int width, int height) {
        SDL_SetWindowSize(window_, width, height);
        width_ = width;
        height_ = height;
    }

    void Clear(float r, float g, float b) {
        glViewport(0, 0, width_, height_);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Reads the frame; pixels are then addressed with the origin at the bottom-left.
    void Read() { ReadPixels(width_, height_, pixels_); }
    Rgb At(int x, int y) const { return PixelAt(pixels_, width_, x, y); }

    // The bound framebuffer's RGBA pixels, rows from the bottom.
    static void ReadPixels(int width, int height, std::vector<std::uint8_t>& out) {
        out.assign(static_cast<std::size_t>(width) * height * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    static Rgb PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    int Alpha(int x, int y) const { return pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3]; }

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform::render::testing
