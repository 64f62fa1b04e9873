/*
 * Gives an ad slot its four load states with fixed 32-bit values, and a text form that falls back
 * to "?" for a value outside the enum.
 */
#pragma once
// Load state of one ad slot.

#include <cstdint>

namespace Core::Advertisement {

enum class AdvertisementState : int32_t {
    NotLoad = 0,
    Loading = 1,
    Ready = 2,
    Disabled = 3,
};

inline const char* ToString(AdvertisementState state) {
    switch (state) {
        case AdvertisementState::NotLoad: return "NotLoad";
        case AdvertisementState::Loading: return "Loading";
        case AdvertisementState::Ready: return "Ready";
        case AdvertisementState::Disabled: return "Disabled";
    }
    return "?";
}

}  // namespace Core::Advertisement
