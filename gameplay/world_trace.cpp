#include "gameplay/world_trace.h"

#include "platform/trace/trace.h"

namespace world_trace {

bool Active() { return platform::trace::Trace::IsActive(platform::trace::Category::World); }

void Write(const std::vector<std::string>& fields) {
    if (!Active()) return;
    platform::trace::Trace::Write(platform::trace::Category::World, platform::trace::Trace::Join(fields));
}

}  // namespace world_trace
