#pragma once
// The console's events are the platform's callback lists.

#include "platform/events/multicast.h"

namespace developer_console {

template <typename... Args>
using Multicast = platform::events::Multicast<Args...>;

}  // namespace developer_console
