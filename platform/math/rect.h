#pragma once

namespace platform::math {

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

}  // namespace platform::math
