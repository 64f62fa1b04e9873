#pragma once
// A system group whose children run in the order they were added. The name is only for
// reading the code that builds the group.

#include <string_view>

#include "platform/ecs/ecs.h"

class Feature : public platform::ecs::Systems {
public:
    Feature() = default;
    explicit Feature(std::string_view /*name*/) {}
};
