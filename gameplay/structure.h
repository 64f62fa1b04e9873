/*
 * Declares what characters pay into or run through to decide a level. A Shop collects pieces one
 * at a time through BuyingShop, changes owner when the price is met, grows through
 * UpgradeConstruction and throws new pieces from its pool while CheckRestoreResource keeps its
 * panels current. The goal building is a Shop with _castle set, whose purchase ends the level.
 * Finish ends it by touch, and both report through RaiseLevelResult.
 */
#pragma once
// Structures characters pay into: shops (the goal building among them), the finish, and
// the castle tower.

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gameplay/gameplay_common.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/routine.h"
#include "platform/ui/ui.h"

class Structure : public platform::scene::Component {
public:
    // The unit paying at the moment; Shop::BuyingShop makes it the owner when the price is
    // reached, so it must be set before each payment.
    Unit* _LastUnitOwnerStruct = nullptr;
    Gexa* _targetGexa = nullptr;
    int _level = 0;

    // The defaults describe a structure that cannot be upgraded: already at its top level and no
    // unit able to pay. A type with upgrades has to override both.
    virtual bool MaxLevel() const { return true; }
    virtual bool EnoughResoureForUpgrade(const Unit* unit) const {
        (void)unit;
        return false;
    }
};

class Shop : public Structure, public IElementForSearch {
public:
    template <class T>
    using Ref = platform::scene::Ref<T>;

    Owner _shopOwner = Owner::None;
    // Set by a completed purchase, so it can be null while _shopOwner already names a side from
    // the authored data.
    Unit* _shopOwnerRef = nullptr;
    std::vector<Ref<AllocateRes>> _resourcesPool;  // template
    Ref<platform::ui::WorldText> _MAXTXT;
    Ref<platform::ui::WorldText> _costLevel;
    Ref<platform::ui::WorldText> _castleCostLevel;
    Ref<platform::ui::WorldText> _upgradeLevel;
    Ref<platform::ui::WorldText> _resPerSec;
    Ref<platform::ui::WorldText> _upgradeText;
    Ref<platform::render::Renderer> _mrBase;
    const platform::scene::Template* _buidGexPrefab = nullptr;
    Ref<platform::scene::GameObject> _vedro;
    Ref<platform::scene::GameObject> _facade;
    // Bottom floor first; filled by BuildFloors.
    std::vector<platform::scene::GameObject*> _floorList;
    int _resSpawnCount = 0;
    float _maxCdSpawn = 5.0f;
    float _nowCdSpawn = 0.0f;
    float _resSpawnPoint = 2.0f;
    int _buyCost = 0;
    int _payedAmount = 0;
    int _upgradeCost = 2;
    int _upgradeIncrease = 1;
    int _upgradeAmount = 0;
    // Pieces added to the output by the next upgrade; grows by 2 with each one.
    int _upgradeBy = 0;
    int _maxGexFloors = 0;
    int _currentGexFloors = 0;
    bool _unique = false;
    bool _castle = false;
    // True from the start of an eruption until its cooldown ends.
    bool _wait = false;
    bool _upgrading = false;
    bool _vulkan = false;
    glm::vec4 _upgradeColor{1.0f};
    glm::vec4 _defaultColor{1.0f};
    VColor _currentVColor;
    VColor _secondaryVColor;
    VColor _resourceVColor;
    VColor _shopVColor;
    // Entry 0 is the panel of an owned shop, entry 1 the for-sale panel.
    std::vector<Ref<platform::scene::GameObject>> _panelList;

    bool _maxUpgrade() const { return maxUpgrade_; }

    glm::vec3 Position() const override;

    void Init();
    void Start() override;
    void OnTriggerEnter(platform::physics::Collider* other) override;
    void OnTriggerExit(platform::physics::Collider* other) override;

    void BuyingShop(Owner _unitOwner);
    void UpgradeConstruction();
    void CheckRestoreResource();
    void ChangeToOwnerColor();
    platform::time::Routine RefreshResourseShop();
    platform::time::Routine Vulkano();

private:
    void BuildFloors();
    glm::vec3 EruptionPoint(int i) const;
    void ReturnFallenPoolPieces();
    const std::string& TraceName() const;
    // Set when the last floor is reached; UpgradeConstruction then does nothing.
    bool maxUpgrade_ = false;
    bool started_ = false;
};

class Finish : public platform::scene::Component {
public:
    platform::scene::Ref<platform::scene::GameObject> _confetti;
    void OnTriggerEnter(platform::physics::Collider* other) override;
};

// Sets transitionVictory or transitionDefeat on the AppState entity (an error line names
// `who` when there is none).
void RaiseLevelResult(bool victory, const char* who);

void RegisterStructures();
