#pragma once
// Pictures of the current OpenGL framebuffer (screenshots, tests of what was drawn).

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gui {

// The RGBA pixels of the bound read framebuffer's lower-left width x height pixels, rows
// from the top of the picture down.
std::vector<std::uint8_t> ReadFramebufferRgba(int width, int height);

// Writes them as a PNG file. False (and an engine log error) when the file cannot be written.
bool SaveFramebufferPng(const std::string& path, int width, int height);

// Writes RGBA pixels (rows from the top) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace platform::gui
