#pragma once
// The screens listed by UiRootSchema. Each is bound to a Ui entity and hidden at start-up;
// the four state screens then open when their application-state flag is raised. One
// screen is shown at a time.

#include <glm/vec3.hpp>

#include "entity/contexts.h"
#include "input/swipe_direction.h"
#include "platform/scene/scene.h"
#include "ui/mono_beh_adv_ui.h"

namespace Core::Ui {

class UIScreen : public Core::Extension::MonoBehAdvUi {
public:
    // The screen shown last; a weak handle, so a destroyed screen reads as none.
    static UIScreen* currentOpenScreen();
    static void ResetCurrentOpenScreen();

    // Binds the screen, hides it and puts its rectangle at the local origin.
    void Init(platform::ecs::Entity* entity) override;
    // Shows this screen and hides the one shown before.
    virtual void Open();

private:
    static platform::scene::Ref<UIScreen> currentOpenScreen_;
};

class UiMainMenuScreen : public UIScreen, public IAnyMainMenuListener {
public:
    void Init(platform::ecs::Entity* entity) override;
    void OnAnyMainMenu(StateEntity* entity) override;
    // A destroyed screen leaves its listener list, so no notification reaches it.
    void OnDestroy() override;

private:
    StateEntity* _listenerEntity = nullptr;
};

class UiGameScreen : public UIScreen, public IAnyGameListener {
public:
    void Init(platform::ecs::Entity* entity) override;
    void OnAnyGame(StateEntity* entity) override;
    // A destroyed screen leaves its listener list, so no notification reaches it.
    void OnDestroy() override;

private:
    StateEntity* _listenerEntity = nullptr;
};

class UiVictoryScreen : public UIScreen, public IAnyVictoryListener {
public:
    void Init(platform::ecs::Entity* entity) override;
    void OnAnyVictory(StateEntity* entity) override;
    // A destroyed screen leaves its listener list, so no notification reaches it.
    void OnDestroy() override;

private:
    StateEntity* _listenerEntity = nullptr;
};

class UiDefeatScreen : public UIScreen, public IAnyDefeatListener {
public:
    void Init(platform::ecs::Entity* entity) override;
    void OnAnyDefeat(StateEntity* entity) override;
    // A destroyed screen leaves its listener list, so no notification reaches it.
    void OnDestroy() override;

private:
    StateEntity* _listenerEntity = nullptr;
};

// A two-page store screen. It registers for nothing, so nothing opens it yet; the paging
// routines stay unused until a caller wires them.
class UiStoreScreen : public UIScreen, public IAnyStoreListener, public ITouchSwipeDirectionListener {
public:
    void OnAnyStore(StateEntity* entity) override;
    void OnTouchSwipeDirection(InputEntity* entity, Core::Input::SwipeDirection value) override;

    platform::scene::Ref<platform::scene::Transform> _camera;  // the camera's transform
    platform::scene::Ref<platform::scene::Transform> screenOneTransform;
    platform::scene::Ref<platform::scene::Transform> screenTwoTransform;
    platform::scene::Ref<platform::scene::GameObject> dotObject1;
    platform::scene::Ref<platform::scene::GameObject> dotObject2;
    Core::Input::SwipeDirection swipeDirection = Core::Input::SwipeDirection::Up;
    glm::vec3 targetPostition{0.0f};
    glm::vec3 startMousePositon{0.0f};
    glm::vec3 endMousePoisition{0.0f};
    glm::vec3 currentMousePoition{0.0f};

private:
    friend class UiStoreScreenTestAccess;
    void SwipeSystem1();
    void SwipeSystem2();
    void MoveCameraToTarget();
    glm::vec3 PointerWorldPoint() const;
};

}  // namespace Core::Ui
