#pragma once
// The scene's screen root: the screens bound at start-up, in list order.

#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace Core::Ui {

class UIScreen;

class UiRootSchema : public platform::scene::Component {
public:
    std::vector<platform::scene::Ref<UIScreen>> uIScreens;  // "Screens"; an empty entry is skipped at binding
};

// A scene component with one text field and no behaviour.
class UIManager : public platform::scene::Component {
public:
    platform::scene::Ref<platform::ui::Text> _cashCounter;
};

}  // namespace Core::Ui
