/*
 * Sets up a playable small world whose input, vibration and screen size are under the test's
 * control. The constructor installs the recording bridge and the queued input source, then creates
 * the joystick and a disabled world manager that WorldDriver steps instead. Tests add tiles first,
 * because a character needs a spawn tile, then queue pointer events and call Frame to carry them
 * through the UI into the scene. The destructor undoes the global settings.
 */
#include "tests/gameplay/support/character_fixture.h"

#include "audio/audio_config.h"
#include "core/configs/configs_catalogs_manager.h"
#include "entity/contexts.h"
#include "gameplay/vibro.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/template.h"
#include "platform/scene/vector_math.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"

namespace gameplay_test {

namespace {

constexpr int kTileLayer = 8;

// Drives the world manager as its own frame and physics callbacks would, without its build.
class WorldDriver : public platform::scene::Component {
public:
    // Null between AddComponent and the assignment in the constructor, hence the checks in both
    // callbacks.
    GexaHelper* helper = nullptr;
    void Update() override {
        if (helper) helper->FrameStep();
    }
    void FixedUpdate() override {
        if (helper) helper->PhysicsStep();
    }
};

// Each slot gets a Material of its own, so changing one on a tile doesn't show on the others.
platform::render::Renderer* AddMesh(platform::scene::GameObject* object, int materialCount) {
    auto* renderer = object->AddComponent<platform::render::Renderer>();
    std::vector<platform::render::Renderer::MaterialPtr> materials;
    for (int i = 0; i < materialCount; ++i) materials.push_back(std::make_shared<platform::render::Material>("Tile"));
    renderer->sharedMaterials(std::move(materials));
    return renderer;
}

}  // namespace

// The base fixture is complete by now, so the scene exists and the catalogs needed for the audio
// config are loaded.
CharacterWorld::CharacterWorld() {
    bridge_ = std::make_shared<platform::device::RecordingBridge>();
    platform::device::SetBridge(bridge_);
    source_ = std::make_shared<platform::input::QueuedInputSource>();
    platform::input::Input::SetSource(source_);
    // Half of this size is pressPoint_ (360, 640), so the two have to change together.
    platform::ui::SetScreenSizeOverride(720, 1280);

    scene().CreateGameObject("Vibro")->AddComponent<Vibro>();
    // Before the world, as the start scene holds it before any level: the joystick has its
    // frame's input when the characters read it.
    auto* js = scene().CreateGameObject("Joystick");
    auto* rect = js->AddComponent<platform::ui::RectTransform>();
    rect->sizeDelta = glm::vec2(320.0f, 320.0f);
    joystick_ = js->AddComponent<platform::ui::Joystick>();
    auto* world = scene().CreateGameObject("World");
    helper_ = world->AddComponent<GexaHelper>();
    // The build stays out of these tests: tiles and characters are placed by hand.
    helper_->enabled(false);
    helper_->_audioConfig = Core::Configs::ConfigsCatalogsManager::GetConfig<Core::Audio::AudioConfig>();
    helper_->_allocateResPl = platform::assets::Assets::Load<platform::scene::Template>("templates/dropped_piece.json");
    // The disabled manager gets its steps from this component, which runs them within the scene's
    // own frame and physics callbacks.
    world->AddComponent<WorldDriver>()->helper = helper_;
}

// Input source, bridge and screen size are global and would otherwise carry over into the next
// test. This body runs before the base fixture is destroyed, so the scene still exists here.
CharacterWorld::~CharacterWorld() {
    platform::input::Input::Reset();
    platform::device::SetBridge(nullptr);
    platform::ui::ClearScreenSizeOverride();
}

Gexa* CharacterWorld::AddTile(int index, const glm::vec3& position, TileKind kind, int island) {
    auto* tile = scene().CreateGameObject(std::to_string(index), helper_->transform());
    tile->layer(kTileLayer);
    tile->transform()->position(position);
    auto* collider = tile->AddComponent<platform::physics::BoxCollider>();
    collider->size(glm::vec3(1.5f, 1.0f, kColumn));
    // A box 1 high, centred at 0.5, has its bottom at the tile's transform and its top 1 above it.
    collider->center(glm::vec3(0.0f, 0.5f, 0.0f));
    // The visible parts hang under a separate Scale object, so scaling them leaves the collider on
    // the tile itself at full size.
    auto* scale = scene().CreateGameObject("Scale", tile->transform());
    auto* plain = scene().CreateGameObject("Plain", scale->transform());
    auto* owned = scene().CreateGameObject("Owned", scale->transform());
    auto* gexa = tile->AddComponent<Gexa>();
    gexa->_mColl.reset(collider);
    gexa->_scaleTarget.reset(scale->transform());
    gexa->_mR.reset(AddMesh(plain, 1));
    gexa->_otherGexaMesh.reset(AddMesh(owned, 2));
    gexa->_otherGexa.reset(owned);
    // A new tile shows its plain mesh only; the owned one, with two materials, starts switched
    // off.
    owned->SetActive(false);
    gexa->_destroyTimer = 0.2f;
    gexa->_myIndex = index;
    gexa->_islandIndex = island;
    helper_->_allGexa.push_back(gexa);
    // Hidden tiles are triggers, so bodies pass through them. The other kinds are solid and
    // finished, and differ in one flag: Island blocks capture, Raised allows it.
    if (kind == TileKind::Hidden) {
        gexa->PlathormIsPhVisible(false, 0.0f);
        gexa->SetColliderTrigger(true);
    } else {
        gexa->PlathormIsPhVisible(true, 0.0f);
        gexa->SetColliderTrigger(false);
        gexa->_isBuldingTrig = true;
        gexa->_isBuldingCompleeteStatus = true;
        gexa->_isBlockCapture = kind == TileKind::Island;
    }
    return gexa;
}

std::vector<Gexa*> CharacterWorld::AddRow(int count, TileKind kind) {
    std::vector<Gexa*> row;
    // Index and place go together: tile 2 stands at z 3.464. The island number keeps its default
    // of 0.
    for (int i = 0; i < count; ++i) row.push_back(AddTile(i, glm::vec3(0.0f, 0.0f, kColumn * i), kind));
    return row;
}

void CharacterWorld::GiveTile(Gexa* tile, Unit* owner) {
    tile->PlathormIsPhVisible(true, 0.0f);
    tile->SetColliderTrigger(false);
    tile->_isBuldingTrig = true;
    // Ownership is held twice, as the unit and as its side, and both have to name the same
    // character.
    tile->_unitOwner = owner;
    tile->Owner(owner->_unitOwner);
}

Unit* CharacterWorld::AddCharacter(const std::string& templatePath, Gexa* spawn, float yawDegrees) {
    const auto* t = platform::assets::Assets::Load<platform::scene::Template>(templatePath);
    // The pivot starts at its resting height, 1.6 above the tile's transform and so 0.6 above the
    // top of the box, which spares the test a fall.
    const glm::vec3 at = spawn->Position() + glm::vec3(0.0f, kRestHeight, 0.0f);
    auto* object = scene().Instantiate(*t, at, platform::scene::Euler(0.0f, yawDegrees, 0.0f), helper_->transform());
    Unit* unit = object->GetComponent<Unit>();
    unit->_RespawnGexa = spawn;
    unit->RecolorAllObject(UnitColor(unit->indexUnit));
    return unit;
}

Unit* CharacterWorld::AddPlayer(Gexa* spawn, float yawDegrees) {
    Unit* unit = AddCharacter("templates/player.json", spawn, yawDegrees);
    // Players share the fixture's one joystick, so two of them would receive the same input.
    unit->_myJS.reset(joystick_);
    return unit;
}

Unit* CharacterWorld::AddEnemy(Gexa* spawn, float yawDegrees) {
    return AddCharacter("templates/enemy.json", spawn, yawDegrees);
}

void CharacterWorld::PressJoystick(const glm::vec2& direction) {
    input().PointerDown(0, pressPoint_);
    // A zero direction gives a press without movement.
    if (direction != glm::vec2(0.0f)) DragJoystick(direction);
}

void CharacterWorld::DragJoystick(const glm::vec2& direction) {
    // The offset counts from the press point, not from the last position, so drags don't add up:
    // (1, 0) followed by (0, 1) ends one radius straight above the press.
    input().PointerMoved(pressPoint_ + direction * joystick_->Radius());
}

void CharacterWorld::ReleaseJoystick() { input().PointerUp(0, pressPoint_); }

void CharacterWorld::Frame() {
    // The order matters: polling takes in the queued events, the UI pass hands them to the
    // joystick, and the characters then read it within the same frame.
    platform::input::Input::Poll();
    platform::ui::EventSystem::Process(scene());
    RunFrame();
}

void CharacterWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

int CharacterWorld::SoundRequests(const platform::audio::AudioClip* clip) const {
    int n = 0;
    // Clips are compared by pointer, so pass the loaded clip object itself.
    for (AudioEntity* e : Contexts::sharedInstance()->audio()->GetEntities())
        if (e->hasRequestPlaySound() && e->requestPlaySound()->value == clip) ++n;
    return n;
}

}  // namespace gameplay_test
