#pragma once
// The `world` trace category: one line per thing the world does that a player would see.

#include <string>
#include <string_view>
#include <vector>

namespace world_trace {
bool Active();
// Writes the fields joined by tabs when `--trace world` is on.
void Write(const std::vector<std::string>& fields);
}  // namespace world_trace
