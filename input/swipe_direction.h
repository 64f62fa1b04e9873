#pragma once
// Swipe directions are named opposite to the finger's travel: a finger moving down the
// screen gives Up, moving right gives Left. The store screen's paging relies on this.

#include <cstdint>

namespace Core::Input {

enum class SwipeDirection : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

inline const char* ToString(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Up: return "Up";
        case SwipeDirection::Down: return "Down";
        case SwipeDirection::Left: return "Left";
        case SwipeDirection::Right: return "Right";
    }
    return "?";
}

}  // namespace Core::Input
