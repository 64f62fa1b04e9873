/*
 * Fills the type registries that scene and template loading relies on, engine components first and
 * gameplay types after them. It has to run before the first load, and the order of the calls is
 * part of the contract.
 */
#include "gameplay/gameplay_registration.h"

#include "gameplay/allocate_res.h"
#include "gameplay/castle.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/player.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "gameplay/vibro.h"
#include "platform/bezier/bezier.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/joystick.h"

void RegisterGameplayTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations run, so a nested or later call returns at once instead of
    // registering the types twice.
    done = true;
    // The engine components the gameplay templates are made of.
    platform::physics::RegisterPhysicsComponents();
    platform::bezier::RegisterBezierComponents();
    platform::navigation::RegisterNavigationComponents();
    platform::render::RegisterRenderComponents();
    platform::render::RegisterCamera();
    platform::ui::RegisterJoystick();
    RegisterGameplayCommonTypes();
    RegisterStateEnemyTypes();
    // Components before the records and assets that name them; bases before derived types.
    RegisterGexa();
    RegisterPickups();
    RegisterStructures();
    RegisterCastle();
    // RegisterEnemy declares Unit through Base<Unit>(), so Unit must already be registered by
    // then.
    RegisterUnit();
    RegisterPlayer();
    RegisterEnemy();
    RegisterVibroAndTools();
    RegisterGexaHelper();
}
