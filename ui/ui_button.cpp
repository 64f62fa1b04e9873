/*
 * Turns a pointer edge into a new Input entity with one button flag set. The pointer handlers
 * compare the edge with reactOn and call Reaction, which looks the name up among the Input
 * components and then in a table of flag setters. Each accepted press makes its own entity, so two
 * presses in one frame give two.
 */
#include "ui/ui_button.h"

#include <array>
#include <string>

#include "entity/contexts.h"
#include "entity/input/input_components_lookup.h"
#include "platform/log/engine_log.h"

namespace Core::Ui {

namespace {

using Setter = void (*)(InputEntity*);

// Pairs a 0-based component index with the call that sets its flag. The lambdas capture nothing,
// so they convert to plain function pointers.
struct ButtonComponent {
    int index;
    Setter set;
};

// The components a button may create: the one-frame button flags, nothing else (a unique
// component such as TouchData made this way would break its context's lookup).
const std::array<ButtonComponent, 10>& ButtonComponents() {
    // The size must match the rows. Too many don't compile, while too few leave zeroed rows at the
    // end, with index 0 and a null setter.
    static const std::array<ButtonComponent, 10> table{{
        {InputComponentsLookup::ButtonCompleteGame, [](InputEntity* e) { e->isButtonCompleteGame(true); }},
        {InputComponentsLookup::ButtonGetMoneyRewardAtStore,
         [](InputEntity* e) { e->isButtonGetMoneyRewardAtStore(true); }},
        {InputComponentsLookup::ButtonGetPremiumStoreRandomItemByAds,
         [](InputEntity* e) { e->isButtonGetPremiumStoreRandomItemByAds(true); }},
        {InputComponentsLookup::ButtonGetRevivalLevelReward,
         [](InputEntity* e) { e->isButtonGetRevivalLevelReward(true); }},
        {InputComponentsLookup::ButtonGetSimpleStoreRandomItemByMoney,
         [](InputEntity* e) { e->isButtonGetSimpleStoreRandomItemByMoney(true); }},
        {InputComponentsLookup::ButtonGetXRewardCompleteLevel,
         [](InputEntity* e) { e->isButtonGetXRewardCompleteLevel(true); }},
        {InputComponentsLookup::ButtonOpenMainMenu, [](InputEntity* e) { e->isButtonOpenMainMenu(true); }},
        {InputComponentsLookup::ButtonOpenStore, [](InputEntity* e) { e->isButtonOpenStore(true); }},
        {InputComponentsLookup::ButtonRestartGame, [](InputEntity* e) { e->isButtonRestartGame(true); }},
        {InputComponentsLookup::ButtonStartGame, [](InputEntity* e) { e->isButtonStartGame(true); }},
    }};
    return table;
}

}  // namespace

int UiButton::Index() const {
    if (componentName.empty()) return 0;
    const auto& names = InputComponentsLookup::componentNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == componentName) return static_cast<int>(i) + 1;
    }
    return 0;
}

void UiButton::Index(int value) {
    const auto& names = InputComponentsLookup::componentNames;
    // The size is cast to int so that a negative value compares as negative and clears the name.
    if (value >= 1 && value <= static_cast<int>(names.size())) {
        componentName = names[static_cast<std::size_t>(value - 1)];
    } else {
        componentName.clear();
    }
}

void UiButton::Reaction() {
    using platform::log::EngineLog;
    if (componentName.empty()) {
        EngineLog::Error("Отсутсвует компонент для кнопки");
        return;
    }
    // Back to the 0-based lookup index. An unknown name gives 0 - 1 = -1, which the next check
    // catches.
    const int index = Index() - 1;
    if (index < 0) {
        EngineLog::Error("UiButton " + name() + ": \"" + componentName +
                         "\" is not an Input component, nothing created");
        return;
    }
    for (const ButtonComponent& button : ButtonComponents()) {
        if (button.index != index) continue;
        _inputEntity = Contexts::sharedInstance()->input()->CreateEntity();
        button.set(_inputEntity);
        return;
    }
    // Reached by names such as "TouchData", which are Input components but have no row in the
    // table.
    EngineLog::Error("UiButton " + name() + ": \"" + componentName + "\" is not a button component, nothing created");
}

void UiButton::OnPointerDown(const platform::ui::PointerEventData&) {
    if (reactOn == ActionType::PointerDown) Reaction();
}

void UiButton::OnPointerUp(const platform::ui::PointerEventData&) {
    if (reactOn == ActionType::PointerUp) Reaction();
}

}  // namespace Core::Ui
