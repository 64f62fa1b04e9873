/*
 * Copies values from game change events into texts, a slider and store item objects. The handlers
 * write straight to their widgets and skip an unset reference, so a view may be wired in part.
 * Clicks go the other way, putting a selection request on the linked game entity.
 */
#include "ui/ui_views.h"

#include <string>

namespace Core::Ui {

namespace {
void SetActive(const platform::scene::Ref<platform::scene::GameObject>& object, bool value) {
    if (object) object->SetActive(value);
}
}  // namespace

void UiPlayerMoneyView::OnPlayerMoney(GameEntity*, int value) {
    if (moneyTextField) moneyTextField->text = std::to_string(value);
}

void UIPlayerMoneyRewardView::OnPlayerMoneyReward(GameEntity*, int value) {
    if (levelMoneyRewardTextField) levelMoneyRewardTextField->text = "+" + std::to_string(value);
}

void UiLevelProgressView::OnPlayerGameLevelProgress(GameEntity*, float value) {
    if (slider) slider->value(value);
}

void UiSimpleStoreCatalogPriceView::OnStoreCatalogPrice(GameEntity*, int value) {
    if (priceTextField) priceTextField->text = "Unlock\nRandom\n" + std::to_string(value);
}

void UiSimpleStoreItemView::OnStoreItemSelected(GameEntity*, bool value) { SetActive(selectedSubstrate, value); }

void UiSimpleStoreItemView::OnStoreUnlockItem(GameEntity*) { SetActive(closeSubstrate, false); }

void UiSimpleStoreItemView::OnStoreTryUnlockItem(GameEntity*, bool value) { SetActive(openningSubstrate, value); }

void UiSimpleStoreItemView::OnPointerClick(const platform::ui::PointerEventData&) {
    if (!gameObject()->hasEntityLink()) return;
    platform::ecs::Entity* linked = gameObject()->entityLink().entity();
    // The cast yields null for a link to another kind of entity, so such a click does nothing.
    if (auto* entity = dynamic_cast<GameEntity*>(linked)) entity->requestStoreTrySelectStoreItem(true);
}

void UiPremiumStoreItemView::OnStoreUnlockItem(GameEntity* entity) {
    // The base step still has to run, as it hides closeSubstrate.
    UiSimpleStoreItemView::OnStoreUnlockItem(entity);
    if (partsTextField) partsTextField->gameObject()->SetActive(false);
}

void UiPremiumStoreItemView::OnStorePremiumItemOpenParts(GameEntity*, int value) {
    // With totalParts = 10, a value of 3 shows "3/10 ". Set totalParts before the event, since
    // changing it later does not redraw the text.
    if (partsTextField) partsTextField->text = std::to_string(value) + "/" + std::to_string(totalParts) + " ";
}

}  // namespace Core::Ui
