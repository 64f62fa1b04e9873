/*
 * Turns mission values into text and registers the mission enum and the mission-list entry with
 * the type registry under string names. The switch and the registered table are written out
 * separately but spell the eleven names alike, so a new enumerator needs a line in both. ToString
 * reads nothing from the registry and works before registration.
 */
#include "gameplay/state_enemy.h"

#include "platform/assets/types.h"

const char* ToString(StateEnemy state) {
    switch (state) {
        case StateEnemy::None: return "None";
        case StateEnemy::FindResources: return "FindResources";
        case StateEnemy::MoveToStartBildingPoint: return "MoveToStartBildingPoint";
        case StateEnemy::BildingBridge: return "BildingBridge";
        case StateEnemy::MoveToResource: return "MoveToResource";
        case StateEnemy::MoveToFinish: return "MoveToFinish";
        case StateEnemy::MoveToRandomGex: return "MoveToRandomGex";
        case StateEnemy::ShopUpgrade: return "ShopUpgrade";
        case StateEnemy::ShopCapture: return "ShopCapture";
        case StateEnemy::SellResourceInCastle: return "SellResourceInCastle";
        case StateEnemy::FindPathToNextIsland: return "FindPathToNextIsland";
    }
    // A value outside the enum, such as 11 cast from an integer, matches no case and ends here.
    // The switch has no default, so a compiler can warn when a new enumerator lacks its case.
    return "?";
}

void RegisterStateEnemyTypes() {
    using platform::assets::TypeRegistry;
    TypeRegistry::Enum<StateEnemy>("StateEnemy", {{"None", StateEnemy::None},
                                                  {"FindResources", StateEnemy::FindResources},
                                                  {"MoveToStartBildingPoint", StateEnemy::MoveToStartBildingPoint},
                                                  {"BildingBridge", StateEnemy::BildingBridge},
                                                  {"MoveToResource", StateEnemy::MoveToResource},
                                                  {"MoveToFinish", StateEnemy::MoveToFinish},
                                                  {"MoveToRandomGex", StateEnemy::MoveToRandomGex},
                                                  {"ShopUpgrade", StateEnemy::ShopUpgrade},
                                                  {"ShopCapture", StateEnemy::ShopCapture},
                                                  {"SellResourceInCastle", StateEnemy::SellResourceInCastle},
                                                  {"FindPathToNextIsland", StateEnemy::FindPathToNextIsland}});
    // The strings are separate from the member names: renaming a member in C++ leaves its
    // registered name alone.
    TypeRegistry::Record<ChoisePart>("ChoisePart")
        .Field("_state", &ChoisePart::_state)
        .Field("_chance", &ChoisePart::_chance)
        .Field("_isComplete", &ChoisePart::_isComplete)
        .Field("_inProgress", &ChoisePart::_inProgress)
        .Field("_baseMission", &ChoisePart::_baseMission);
}
