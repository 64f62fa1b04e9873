#pragma once
// A screen button: on its pointer edge it creates a new Input entity carrying the button
// component it names ("ButtonStartGame" ...). The listener systems of the Input group turn
// the entity into a request; the Input cleanup destroys it at the end of the frame.

#include <cstdint>
#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"

class InputEntity;

namespace Core::Ui {

class UiButton : public platform::scene::Component,
                 public platform::ui::IPointerDownHandler,
                 public platform::ui::IPointerUpHandler {
public:
    enum class ActionType : std::uint8_t { PointerUp = 0, PointerDown = 1 };

    std::string componentName;  // empty: none
    ActionType reactOn = ActionType::PointerUp;

    // 1-based position of componentName among the Input component names, 0 for none.
    int Index() const;
    // 1 or more stores the name at that position; 0, less or past the last name stores none.
    void Index(int value);

    // Creates the button's Input entity. A name that is not one of the button components
    // creates nothing and logs an error.
    void Reaction();

    void OnPointerDown(const platform::ui::PointerEventData& eventData) override;
    void OnPointerUp(const platform::ui::PointerEventData& eventData) override;

    InputEntity* inputEntity() const { return _inputEntity; }

private:
    InputEntity* _inputEntity = nullptr;  // the latest press's entity; may be destroyed by now
};

}  // namespace Core::Ui
