/*
 * Sets up shops, goals, tiles and characters around a world manager that is disabled, so a test
 * decides whether it runs at all. Characters should be placed before the shops they own, because
 * PlaceShop looks for the owner among the units already listed. DriveWorld starts the manager's
 * frame step, RunUntil advances the scene, and the victory and defeat flags are read from the
 * shared state context.
 */
#include "tests/gameplay/support/structure_world.h"

#include "entity/contexts.h"
#include "entity/state/state_context.h"
#include "entity/state/state_entity.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace gameplay_test {

namespace {

class EachFrame : public platform::scene::Component {
public:
    std::function<void()> fn;
    // An empty function is skipped, since calling one would throw.
    void Update() override {
        if (fn) fn();
    }
};

}  // namespace

StructureWorld::StructureWorld() {
    platform::scene::GameObject* world = scene().CreateGameObject("World");
    helper_ = world->AddComponent<GexaHelper>();
    helper_->enabled(false);
    helper_->_dontUseNewColors = true;
    for (int k = 0; k < 8; ++k) {
        VColor entry;
        entry.name = "entry " + std::to_string(k);
        entry._1 = PaletteColor(k, 1);
        entry._2 = PaletteColor(k, 2);
        entry._3 = PaletteColor(k, 3);
        helper_->_allColor.push_back(entry);
    }
}

glm::vec4 StructureWorld::PaletteColor(int k, int channel) {
    const float v = static_cast<float>(k) / 10.0f;
    // The colour tells where it came from: entry 3, channel 2 gives (0.3, 0.3, 0.2, 1), so a test
    // can read both numbers back from a painted object.
    return glm::vec4(v, v, static_cast<float>(channel) / 10.0f, 1.0f);
}

Unit* StructureWorld::AddCharacter(std::string_view templatePath, const glm::vec3& position) {
    platform::scene::GameObject* root = Instantiate(templatePath);
    Unit* unit = root->GetComponentInChildren<Unit>(true);
    // With gravity off, a character stays where it is put even with no tile below it.
    if (auto* body = unit->_rgb.get()) body->useGravity(false);
    MoveTo(*unit, position);
    return unit;
}

void StructureWorld::MoveTo(Unit& unit, const glm::vec3& position) {
    unit.transform()->position(position);
    // Clears the speed as well, or the body would keep drifting away from its new place.
    if (auto* body = unit._rgb.get()) body->velocity(glm::vec3(0.0f));
}

void StructureWorld::GivePieces(Unit& unit, int count) {
    // Pieces go in one by one, so the unit handles each as a separate gain; a count of 0 does
    // nothing.
    for (int i = 0; i < count; ++i) unit.ChangeResourceUnit(1);
}

Shop* StructureWorld::PlaceShop(const glm::vec3& position, int floors, Owner owner, int index) {
    platform::scene::GameObject* root = Instantiate("templates/shop.json");
    root->transform()->SetParent(helper_->transform(), true);
    root->transform()->position(position);
    Shop* shop = root->GetComponentInChildren<Shop>(true);
    helper_->_allShopsStr.push_back(shop);
    // Init runs before the owner and floor limit are written, so the test's values are the ones
    // that remain.
    shop->Init();
    shop->_shopOwner = owner;
    shop->_maxGexFloors = floors;
    root->name("Shop_" + std::to_string(index));
    for (Unit* unit : helper_->_allUnit)
        if (unit->_unitOwner == owner) shop->_shopOwnerRef = unit;
    return shop;
}

// Unlike PlaceShop, this neither calls Init nor adds the building to the manager's shop list.
Shop* StructureWorld::PlaceGoal(const glm::vec3& position) {
    platform::scene::GameObject* root = Instantiate("templates/goal_building.json");
    root->transform()->position(position);
    return root->GetComponentInChildren<Shop>(true);
}

Gexa* StructureWorld::AddTile(const glm::vec3& position) {
    platform::scene::GameObject* tile = scene().CreateGameObject("Tile");
    tile->layer(8);
    tile->transform()->position(position);
    auto* box = tile->AddComponent<platform::physics::BoxCollider>();
    box->size(glm::vec3(1.7f, 1.0f, 1.7f));
    box->center(glm::vec3(0.0f, 0.5f, 0.0f));
    auto* gexa = tile->AddComponent<Gexa>();
    helper_->_allGexa.push_back(gexa);
    return gexa;
}

void StructureWorld::EveryFrame(std::function<void()> fn) {
    // Each call adds another object, so callbacks pile up and none is removed. Whatever the
    // function refers to must live as long as the scene runs.
    scene().CreateGameObject("EveryFrame")->AddComponent<EachFrame>()->fn = std::move(fn);
}

void StructureWorld::DriveWorld() {
    GexaHelper* helper = helper_;
    // Only the frame step is driven, not the physics step. A second call would step the manager
    // twice per frame.
    EveryFrame([helper] { helper->FrameStep(); });
}

int StructureWorld::RunUntil(const std::function<bool()>& pred, int limit) {
    // The predicate is first tested after a frame has run, so success on the first frame gives 1,
    // and a limit of 0 gives -1 without asking.
    for (int i = 1; i <= limit; ++i) {
        RunFrame();
        if (pred()) return i;
    }
    return -1;
}

StateEntity* StructureWorld::appState() {
    StateContext* state = Contexts::sharedInstance()->state();
    // Setting the flag creates the entity on first use, so the result readers below work even
    // before the game has touched the state.
    if (!state->appStateEntity()) state->isStaticAppState(true);
    return state->appStateEntity();
}

bool StructureWorld::victory() { return appState()->transitionVictory(); }
bool StructureWorld::defeat() { return appState()->transitionDefeat(); }
// Lets one test wait for a second result without seeing the first again.
void StructureWorld::ClearResults() {
    appState()->transitionVictory(false);
    appState()->transitionDefeat(false);
}

}  // namespace gameplay_test
