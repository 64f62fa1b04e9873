#pragma once
// Finds the components of a few types on an object in one pass over its components, for
// walks that visit every object of a scene every frame (the desktop renderer). Each dynamic
// type is classified once with dynamic_cast (so derived types count, as with GetComponent)
// and afterwards recognised by the address of its type_info, which saves the string
// compares a failed dynamic_cast makes.

#include <tuple>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/scene.h"

namespace platform::scene {

template <class... Ts>
class ComponentScan {
public:
    using Found = std::tuple<Ts*...>;

    // The first component of each type on the object (nullptr where there is none).
    Found Scan(const GameObject& object) {
        Found found{};
        for (const auto& component : object.components()) {
            Component* c = component.get();
            const int kind = KindOf(*c);
            if (kind >= 0) Assign(found, kind, c, std::index_sequence_for<Ts...>{});
        }
        return found;
    }

private:
    int KindOf(const Component& c) {
        const std::type_info* type = &typeid(c);
        auto it = kinds_.find(type);
        if (it != kinds_.end()) return it->second;
        int kind = -1, index = 0;
        ((kind < 0 && dynamic_cast<const Ts*>(&c) ? kind = index : 0, ++index), ...);
        kinds_.emplace(type, kind);
        return kind;
    }
    template <std::size_t... I>
    static void Assign(Found& found, int kind, Component* c, std::index_sequence<I...>) {
        ((static_cast<int>(I) == kind && !std::get<I>(found)
              ? (std::get<I>(found) = static_cast<std::tuple_element_t<I, Found>>(c), 0)
              : 0),
         ...);
    }

    std::unordered_map<const std::type_info*, int> kinds_;
};

}  // namespace platform::scene
