/*
 * Publishes the UI enums, components and their fields under text names in the platform registries.
 * Each field entry pairs a name with a member pointer, so code that knows only the name can reach
 * the member. The function keeps nothing itself, so it must run before these names are looked up.
 * The compiler checks the member pointers but not the strings, and a renamed member needs its
 * string considered separately.
 */
#include "ui/ui_registration.h"

#include "input/hot_key_inspector_helper.h"
#include "platform/scene/registry.h"
#include "ui/ui_button.h"
#include "ui/ui_root_schema.h"
#include "ui/ui_screens.h"
#include "ui/ui_views.h"

namespace Core::Ui {

void RegisterUiComponents() {
    using platform::assets::TypeRegistry;
    using platform::scene::ComponentRegistry;

    // Lists the values reactOn can take. An enumerator added to ActionType needs an entry here to
    // be known by name.
    TypeRegistry::Enum<UiButton::ActionType>(
        "UiButton.ActionType",
        {{"PointerUp", UiButton::ActionType::PointerUp}, {"PointerDown", UiButton::ActionType::PointerDown}});
    // Registered under its bare name, while the button's enum carries its class as a prefix.
    TypeRegistry::Enum<Core::Input::SwipeDirection>("SwipeDirection", {{"Up", Core::Input::SwipeDirection::Up},
                                                                       {"Down", Core::Input::SwipeDirection::Down},
                                                                       {"Left", Core::Input::SwipeDirection::Left},
                                                                       {"Right", Core::Input::SwipeDirection::Right}});

    ComponentRegistry::Register<Core::EditorHelpers::HotKeyInspectorHelper>("HotKeyInspectorHelper");
    // Only the two settings are published. The entity of the latest press is runtime state, and
    // Index is worked out from componentName.
    ComponentRegistry::Register<UiButton>("UiButton")
        .Field("componentName", &UiButton::componentName)
        .Field("reactOn", &UiButton::reactOn);
    // The order of this list is the order in which InitializeUiElementSystem binds the screens,
    // and its positions are the numbers in that system's error lines.
    ComponentRegistry::Register<UiRootSchema>("UiRootSchema").Field("uIScreens", &UiRootSchema::uIScreens);
    ComponentRegistry::Register<UIManager>("UIManager").Field("_cashCounter", &UIManager::_cashCounter);

    // These four screens publish no fields, so only their type names are registered.
    ComponentRegistry::Register<UiMainMenuScreen>("UiMainMenuScreen");
    ComponentRegistry::Register<UiGameScreen>("UiGameScreen");
    ComponentRegistry::Register<UiVictoryScreen>("UiVictoryScreen");
    ComponentRegistry::Register<UiDefeatScreen>("UiDefeatScreen");
    ComponentRegistry::Register<UiStoreScreen>("UiStoreScreen")
        .Field("_camera", &UiStoreScreen::_camera)
        .Field("screenOneTransform", &UiStoreScreen::screenOneTransform)
        .Field("screenTwoTransform", &UiStoreScreen::screenTwoTransform)
        .Field("dotObject1", &UiStoreScreen::dotObject1)
        .Field("dotObject2", &UiStoreScreen::dotObject2)
        .Field("swipeDirection", &UiStoreScreen::swipeDirection);

    ComponentRegistry::Register<UiPlayerMoneyView>("UiPlayerMoneyView")
        .Field("moneyTextField", &UiPlayerMoneyView::moneyTextField);
    // The string follows the class's own spelling, with UI where the neighbours have Ui.
    ComponentRegistry::Register<UIPlayerMoneyRewardView>("UIPlayerMoneyRewardView")
        .Field("levelMoneyRewardTextField", &UIPlayerMoneyRewardView::levelMoneyRewardTextField);
    ComponentRegistry::Register<UiLevelProgressView>("UiLevelProgressView")
        .Field("slider", &UiLevelProgressView::slider);
    ComponentRegistry::Register<UiSimpleStoreCatalogPriceView>("UiSimpleStoreCatalogPriceView")
        .Field("priceTextField", &UiSimpleStoreCatalogPriceView::priceTextField);
    ComponentRegistry::Register<UiSimpleStoreCatalogView>("UiSimpleStoreCatalogView")
        .Field("content", &UiSimpleStoreCatalogView::content);
    ComponentRegistry::Register<UiPremiumStoreCatalogView>("UiPremiumStoreCatalogView")
        .Field("content", &UiPremiumStoreCatalogView::content);
    // The spelling "openningSubstrate" is the same in string and member. Changing the string alone
    // would cut off data that uses the present name.
    ComponentRegistry::Register<UiSimpleStoreItemView>("UiSimpleStoreItemView")
        .Field("icon", &UiSimpleStoreItemView::icon)
        .Field("selectedSubstrate", &UiSimpleStoreItemView::selectedSubstrate)
        .Field("closeSubstrate", &UiSimpleStoreItemView::closeSubstrate)
        .Field("openningSubstrate", &UiSimpleStoreItemView::openningSubstrate);
    // Names its base type, so the four fields registered for UiSimpleStoreItemView aren't repeated
    // and only the two added ones are listed.
    ComponentRegistry::Register<UiPremiumStoreItemView>("UiPremiumStoreItemView")
        .Base<UiSimpleStoreItemView>()
        .Field("partsTextField", &UiPremiumStoreItemView::partsTextField)
        .Field("totalParts", &UiPremiumStoreItemView::totalParts);
}

}  // namespace Core::Ui
