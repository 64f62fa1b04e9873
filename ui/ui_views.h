#pragma once
// Display views that follow Game-context change events: money, reward, level progress,
// the simple catalog's price and the store items. Nothing registers or binds them yet; a
// caller that wires one adds it as a listener on the Game entity it shows.

#include "entity/contexts.h"
#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"
#include "ui/mono_beh_adv_ui.h"

namespace Core::Ui {

class UiPlayerMoneyView : public Core::Extension::MonoBehAdvUi, public IPlayerMoneyListener {
public:
    void OnPlayerMoney(GameEntity* entity, int value) override;
    platform::scene::Ref<platform::ui::Text> moneyTextField;
};

class UIPlayerMoneyRewardView : public Core::Extension::MonoBehAdvUi, public IPlayerMoneyRewardListener {
public:
    void OnPlayerMoneyReward(GameEntity* entity, int value) override;
    platform::scene::Ref<platform::ui::Text> levelMoneyRewardTextField;
};

class UiLevelProgressView : public Core::Extension::MonoBehAdvUi, public IPlayerGameLevelProgressListener {
public:
    void OnPlayerGameLevelProgress(GameEntity* entity, float value) override;
    platform::scene::Ref<platform::ui::Slider> slider;
};

class UiSimpleStoreCatalogPriceView : public Core::Extension::MonoBehAdvUi, public IStoreCatalogPriceListener {
public:
    void OnStoreCatalogPrice(GameEntity* entity, int value) override;
    platform::scene::Ref<platform::ui::Text> priceTextField;
};

class UiSimpleStoreCatalogView : public Core::Extension::MonoBehAdvUi {
public:
    platform::scene::Ref<platform::scene::Transform> content;
};

class UiPremiumStoreCatalogView : public Core::Extension::MonoBehAdvUi {
public:
    platform::scene::Ref<platform::scene::Transform> content;
};

class UiSimpleStoreItemView : public Core::Extension::MonoBehAdvUi,
                              public IStoreItemSelectedListener,
                              public IStoreUnlockItemListener,
                              public IStoreTryUnlockItemListener,
                              public platform::ui::IPointerClickHandler {
public:
    void OnStoreItemSelected(GameEntity* entity, bool value) override;
    void OnStoreUnlockItem(GameEntity* entity) override;
    void OnStoreTryUnlockItem(GameEntity* entity, bool value) override;
    // Asks the store to select the item linked to this view's object.
    void OnPointerClick(const platform::ui::PointerEventData& eventData) override;

    platform::scene::Ref<platform::ui::Image> icon;
    platform::scene::Ref<platform::scene::GameObject> selectedSubstrate;
    platform::scene::Ref<platform::scene::GameObject> closeSubstrate;
    platform::scene::Ref<platform::scene::GameObject> openningSubstrate;
};

class UiPremiumStoreItemView : public UiSimpleStoreItemView, public IStorePremiumItemOpenPartsListener {
public:
    void OnStoreUnlockItem(GameEntity* entity) override;
    void OnStorePremiumItemOpenParts(GameEntity* entity, int value) override;

    platform::scene::Ref<platform::ui::Text> partsTextField;
    int totalParts = 0;
};

}  // namespace Core::Ui
