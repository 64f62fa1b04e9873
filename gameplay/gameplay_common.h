#pragma once
// Vocabulary shared by every gameplay component: sides, nearest-element search, palettes.
//
// References between level objects. Fields authored on templates and scenes are Ref<T>
// (they survive a missing target); the lists and pointers the world fills at run time hold
// raw pointers: every tile, character, shop and pickup lives exactly as long as its level,
// and the level is destroyed as a whole.

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/configs/config.h"

class ColorConfig;
class Gexa;
class GexaHelper;
class Unit;
class Player;
class Enemy;
class Shop;
class Structure;
class Castle;
class Finish;
class AllocateRes;
class Resource;
class PathFollower;
class Vibro;

enum class Owner : std::int32_t { None = 0, Player = 1, Enemy = 2 };

class IElementForSearch {
public:
    virtual ~IElementForSearch() = default;
    virtual glm::vec3 Position() const = 0;
};

struct Tools {
    // The element nearest to target; ties keep the earlier element. nullptr for an empty list.
    template <class T, class List>
    static T* FindClosestElement(const List& elements, const glm::vec3& target) {
        using Element = std::remove_cv_t<std::remove_pointer_t<typename List::value_type>>;
        Element* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (auto* element : elements) {
            if (!element) continue;
            const float d = glm::distance(element->Position(), target);
            if (!best || d < bestDistance) {
                best = const_cast<Element*>(element);
                bestDistance = d;
            }
        }
        // The nearest element as a T; none when it is of another kind.
        if constexpr (std::is_convertible_v<Element*, T*>) return best;
        else return dynamic_cast<T*>(best);
    }
};

// A palette entry: "_Color", "_HColor" and "_SColor" of a material.
struct VColor {
    std::string name;
    glm::vec4 _1{1.0f};
    glm::vec4 _2{1.0f};
    glm::vec4 _3{1.0f};
};

// The palette asset the world manager copies into its shop palette.
class ColorChanger : public Core::Configs::Config {
public:
    std::vector<VColor> _allColor;
};

// The colour config the entry object caches (nullptr before the catalogs are loaded).
const ColorConfig* GameplayColorConfig();
// Entry `index` of the character colours; white (with one error line per list) when the
// authored list is too short.
glm::vec4 UnitColor(int index);
// The world build has reported the shortage of character colours itself: UnitColor stays
// silent about the current config.
void NoteColorShortageReported();

// Registers Owner, VColor and ColorChanger.
void RegisterGameplayCommonTypes();
