/*
 * Builds the AI's world by hand: tiles, opponents and pickups become scene objects and their
 * fields are written directly. HexGrid first creates its tiles at the places HexPosition gives and
 * then links them by geometry, while MakeTile and Link serve smaller layouts. MakePickup also
 * lists its pickup with the world manager; tiles are left for the test to list.
 */
#include "tests/gameplay/support/ai_fixture.h"

#include <string>

#include <glm/geometric.hpp>

namespace gameplay_test {

namespace {

// The tile template's probes, in list order.
const glm::vec3 kProbes[6] = {{1.5f, 0.0f, -0.8660254f}, {0.0f, 0.0f, 1.7320508f},  {1.5f, 0.0f, 0.8660254f},
                              {-1.5f, 0.0f, 0.8660254f}, {0.0f, 0.0f, -1.7320508f}, {-1.5f, 0.0f, -0.8660254f}};

}  // namespace

Gexa* MakeTile(platform::scene::Scene& scene, const glm::vec3& position, int index) {
    platform::scene::GameObject* object = scene.CreateGameObject("Gexa_" + std::to_string(index));
    object->transform()->position(position);
    Gexa* tile = object->AddComponent<Gexa>();
    tile->_myIndex = index;
    return tile;
}

void Link(Gexa* a, Gexa* b) {
    a->_gexaNeighbor.push_back(b);
    b->_gexaNeighbor.push_back(a);
}

void RaiseAsIsland(Gexa* tile, int islandIndex) {
    tile->_isBuldingTrig = true;
    tile->_isBuldingCompleeteStatus = true;
    tile->_isBlockCapture = true;
    tile->_islandIndex = islandIndex;
}

glm::vec3 HexPosition(int row, int column) {
    // Odd rows shift back by half a column so that the rows interlock: (0, 1) stands at z 1.732
    // and (1, 1) at x 1.5, z 0.866, which are again 1.732 apart.
    return {1.5f * static_cast<float>(row), 0.0f,
            1.7320508f * static_cast<float>(column) - ((row % 2) != 0 ? 0.8660254f : 0.0f)};
}

HexGrid::HexGrid(platform::scene::Scene& scene, int rows, int columns) : rows_(rows), columns_(columns) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) tiles_.push_back(MakeTile(scene, HexPosition(r, c), r * columns + c));
    // Linking needs a second pass, since a neighbour may come later in the list. The 0.5 tolerance
    // is well below the 1.732 spacing, so a probe finds at most one tile, and probes past the edge
    // add nothing: in a 2 x 2 grid, (0, 0) gets (1, 0), (0, 1) and (1, 1), in that order.
    for (Gexa* tile : tiles_)
        for (const glm::vec3& probe : kProbes)
            for (Gexa* other : tiles_)
                if (glm::distance(tile->Position() + probe, other->Position()) < 0.5f)
                    tile->_gexaNeighbor.push_back(other);
}

GexaHelper* MakeWorld(platform::scene::Scene& scene) {
    return scene.CreateGameObject("World")->AddComponent<GexaHelper>();
}

Enemy* MakeEnemy(platform::scene::Scene& scene, const glm::vec3& position) {
    platform::scene::GameObject* object = scene.CreateGameObject("Enemy");
    object->transform()->position(position);
    object->AddComponent<platform::navigation::DestinationSetter>();
    auto* enemy = object->AddComponent<Enemy>();
    enemy->_unitOwner = Owner::Enemy;
    enemy->_choiseSettings = MissionList();
    // Looks up the setter added above, so that component has to be on the object first.
    enemy->_desteny.reset(object->GetComponent<platform::navigation::DestinationSetter>());
    return enemy;
}

AllocateRes* MakePickup(platform::scene::Scene& scene, GexaHelper& world, Unit* owner, Gexa* tile) {
    platform::scene::GameObject* object = scene.CreateGameObject("Pickup");
    object->transform()->position(tile->Position() + glm::vec3(0.0f, 1.2f, 0.0f));
    auto* pickup = object->AddComponent<AllocateRes>();
    pickup->_unitOwner = owner;
    pickup->_currentGexa = tile;
    world.allAllocateres.push_back(pickup);
    return pickup;
}

std::vector<ChoisePart> MissionList() {
    std::vector<ChoisePart> list;
    for (StateEnemy state : {StateEnemy::FindResources, StateEnemy::MoveToStartBildingPoint, StateEnemy::BildingBridge,
                             StateEnemy::MoveToResource, StateEnemy::MoveToFinish, StateEnemy::MoveToRandomGex}) {
        ChoisePart part;
        part._state = state;
        list.push_back(part);
    }
    return list;
}

// The result points into the unit's own list, so writing through it changes the unit; null when
// the list lacks the state.
ChoisePart* Entry(Unit& unit, StateEnemy state) {
    for (ChoisePart& part : unit._choiseSettings)
        if (part._state == state) return &part;
    return nullptr;
}

}  // namespace gameplay_test
