#pragma once
// The analytics feature as the root order adds it. It lives with the adapters because its
// fifth child, the publisher's bootstrap, makes the publisher's adapter.

#include "platform/ecs/ecs.h"

class Contexts;

namespace Core::Analytics {

// Second child of the root group.
class AnalyticGroupSystems : public platform::ecs::Systems {
public:
    explicit AnalyticGroupSystems(Contexts* contexts);
};

}  // namespace Core::Analytics
