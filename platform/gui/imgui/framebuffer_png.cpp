/*
 * Reads the bound framebuffer back as RGBA pixels and writes them out as a PNG through
 * stb_image_write. SaveFramebufferPng chains the two steps; a zero or negative size gives an empty
 * buffer, which WritePng then refuses with a log entry.
 */
#include "platform/gui/imgui/framebuffer_png.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include "platform/log/engine_log.h"

namespace platform::gui {

std::vector<std::uint8_t> ReadFramebufferRgba(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // OpenGL returns the bottom row first and PNG wants the top row first, so rows are copied in
    // reverse: with height 3, row 0 of the result comes from source row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row,
                    topDown.data() + row * static_cast<std::size_t>(y));
    return topDown;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        platform::log::EngineLog::Error("PNG not written (no pixels): " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        platform::log::EngineLog::Error("PNG not written: " + path);
        return false;
    }
    return true;
}

bool SaveFramebufferPng(const std::string& path, int width, int height) {
    return WritePng(path, width, height, ReadFramebufferRgba(width, height));
}

}  // namespace platform::gui
