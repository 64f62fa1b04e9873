/*
 * Keeps one screen visible at a time and opens four of the screens from application-state events.
 * UIScreen holds the shared weak handle to the shown screen, and Open swaps it. Main menu, game,
 * victory and defeat follow one pattern: Init hides the screen and adds it as a listener on a new
 * state entity, the event calls Open, and OnDestroy takes the listener off. The store screen also
 * pages a camera between two transforms, by pointer drag or by stored swipe direction; both routes
 * set targetPostition and step through MoveCameraToTarget.
 */
#include "ui/ui_screens.h"

#include <algorithm>
#include <cmath>

#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace Core::Ui {

platform::scene::Ref<UIScreen> UIScreen::currentOpenScreen_;

UIScreen* UIScreen::currentOpenScreen() { return currentOpenScreen_.get(); }
void UIScreen::ResetCurrentOpenScreen() { currentOpenScreen_.reset(); }

void UIScreen::Init(platform::ecs::Entity* entity) {
    MonoBehAdvUi::Init(entity);
    platform::ui::ShowScreen(*gameObject(), false);
    UIEntity()->rectTransform()->value->localPosition(glm::vec3(0.0f, 0.0f, 0.0f));
}

// Hiding comes before showing because both may be the same screen: reopening the current one hides
// it, then shows it, so it ends visible. The reverse order would leave it hidden.
void UIScreen::Open() {
    // A screen destroyed meanwhile reads as none.
    if (UIScreen* previous = currentOpenScreen_.get()) platform::ui::ShowScreen(*previous->gameObject(), false);
    currentOpenScreen_.reset(this);
    platform::ui::ShowScreen(*gameObject(), true);
}

// Run Init once per screen: each call creates another listener entity, and _listenerEntity
// remembers only the latest for OnDestroy.
void UiMainMenuScreen::Init(platform::ecs::Entity* entity) {
    UIScreen::Init(entity);
    _listenerEntity = Contexts::sharedInstance()->state()->CreateEntity();
    _listenerEntity->AddAnyMainMenuListener(this);
}
void UiMainMenuScreen::OnDestroy() {
    // The null test covers a screen destroyed before Init and must come first; the others cover an
    // entity already disabled or without its listener component, where nothing is left to remove.
    if (_listenerEntity != nullptr && _listenerEntity->isEnabled() && _listenerEntity->hasAnyMainMenuListener()) {
        _listenerEntity->RemoveAnyMainMenuListener(this, false);
    }
    _listenerEntity = nullptr;
    UIScreen::OnDestroy();
}
void UiMainMenuScreen::OnAnyMainMenu(StateEntity*) { Open(); }

void UiGameScreen::Init(platform::ecs::Entity* entity) {
    UIScreen::Init(entity);
    _listenerEntity = Contexts::sharedInstance()->state()->CreateEntity();
    _listenerEntity->AddAnyGameListener(this);
}
void UiGameScreen::OnDestroy() {
    if (_listenerEntity != nullptr && _listenerEntity->isEnabled() && _listenerEntity->hasAnyGameListener()) {
        _listenerEntity->RemoveAnyGameListener(this, false);
    }
    _listenerEntity = nullptr;
    UIScreen::OnDestroy();
}
void UiGameScreen::OnAnyGame(StateEntity*) { Open(); }

void UiVictoryScreen::Init(platform::ecs::Entity* entity) {
    UIScreen::Init(entity);
    _listenerEntity = Contexts::sharedInstance()->state()->CreateEntity();
    _listenerEntity->AddAnyVictoryListener(this);
}
void UiVictoryScreen::OnDestroy() {
    if (_listenerEntity != nullptr && _listenerEntity->isEnabled() && _listenerEntity->hasAnyVictoryListener()) {
        _listenerEntity->RemoveAnyVictoryListener(this, false);
    }
    _listenerEntity = nullptr;
    UIScreen::OnDestroy();
}
void UiVictoryScreen::OnAnyVictory(StateEntity*) { Open(); }

void UiDefeatScreen::Init(platform::ecs::Entity* entity) {
    UIScreen::Init(entity);
    _listenerEntity = Contexts::sharedInstance()->state()->CreateEntity();
    _listenerEntity->AddAnyDefeatListener(this);
}
void UiDefeatScreen::OnDestroy() {
    if (_listenerEntity != nullptr && _listenerEntity->isEnabled() && _listenerEntity->hasAnyDefeatListener()) {
        _listenerEntity->RemoveAnyDefeatListener(this, false);
    }
    _listenerEntity = nullptr;
    UIScreen::OnDestroy();
}
void UiDefeatScreen::OnAnyDefeat(StateEntity*) { Open(); }

// ---------------------------------------------------------------------------------------

void UiStoreScreen::OnAnyStore(StateEntity*) { Open(); }

// Only stores the direction; the camera reacts when SwipeSystem2 next runs, and the value stays in
// force until overwritten.
void UiStoreScreen::OnTouchSwipeDirection(InputEntity*, Core::Input::SwipeDirection value) { swipeDirection = value; }

// Needs _camera set, which SwipeSystem1 checks first. On a screen 1920 pixels wide with the camera
// at x = 2, a pointer at x = 1160 is 200 pixels right of centre and gives world x = 4.
glm::vec3 UiStoreScreen::PointerWorldPoint() const {
    // The pages lie in the camera's plane, seen straight on: the screen centre is the
    // camera's position and kPixelsPerUnit pixels make one world unit.
    constexpr float kPixelsPerUnit = 100.0f;
    const glm::vec3 pointer = platform::input::Input::mousePosition();
    const float cx = static_cast<float>(platform::app::Application::screenWidth()) * 0.5f;
    const float cy = static_cast<float>(platform::app::Application::screenHeight()) * 0.5f;
    const glm::vec3 camera = _camera->position();
    return glm::vec3(camera.x + (pointer.x - cx) / kPixelsPerUnit, camera.y + (pointer.y - cy) / kPixelsPerUnit,
                     camera.z);
}

void UiStoreScreen::MoveCameraToTarget() {
    if (!_camera) return;
    const glm::vec3 position = _camera->position();
    if (position == targetPostition) return;
    // The step shrinks with the remaining x gap, so the camera slows near the page. With an x-only
    // gap of 5 and a 0.02 s frame it is 1 unit; the next frame has a gap of 4 and a step of 0.8.
    const float maxStep = platform::time::Time::deltaTime() * std::fabs(position.x - targetPostition.x) * 10.0f;
    const glm::vec3 delta = targetPostition - position;
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // Landing exactly on the target prevents overshoot on long frames: with an x-only gap, a 0.2 s
    // frame arrives at once.
    if (distance <= maxStep || distance == 0.0f) {
        _camera->position(targetPostition);
    } else {
        _camera->position(position + delta / distance * maxStep);
    }
}

void UiStoreScreen::SwipeSystem1() {
    using platform::input::Input;
    if (!_camera) return;
    if (Input::GetMouseButtonDown(0)) startMousePositon = PointerWorldPoint();
    if (Input::GetMouseButton(0)) {
        currentMousePoition = PointerWorldPoint();
        // A factor above 1 lands the camera on the dragged point.
        glm::vec3 moved = _camera->position();
        // The start point stays fixed while the current one is recomputed from the moved camera,
        // so the grabbed point stays under the pointer. Dragging 50 pixels left moves the camera
        // 0.5 units right; if the pointer then rests, the next difference is 0.
        moved.x += startMousePositon.x - currentMousePoition.x;
        _camera->position(moved);
    }
    if (Input::GetMouseButtonUp(0)) {
        endMousePoisition = PointerWorldPoint();
        const float d = startMousePositon.x - endMousePoisition.x;
        // Small differences keep the old target: d = 0.3 picks page two, d = -0.3 picks page one,
        // and d = 0.05 picks neither.
        if (d > 0 && std::fabs(d) > 0.1f && screenTwoTransform) {
            targetPostition = screenTwoTransform->position();
            if (dotObject1) dotObject1->SetActive(false);
            if (dotObject2) dotObject2->SetActive(true);
        } else if (d < 0 && std::fabs(d) > 0.1f && screenOneTransform) {
            targetPostition = screenOneTransform->position();
            if (dotObject1) dotObject1->SetActive(true);
            if (dotObject2) dotObject2->SetActive(false);
        }
        MoveCameraToTarget();
    }
}

void UiStoreScreen::SwipeSystem2() {
    if (!_camera) return;
    const float z = _camera->position().z;
    // Directions other than Left and Right, including the initial Up, leave the target as it was.
    if (swipeDirection == Core::Input::SwipeDirection::Left && screenOneTransform) {
        const glm::vec3 page = screenOneTransform->position();
        // Takes the page's x and y but the camera's own z, so this target adds no change of depth.
        targetPostition = glm::vec3(page.x, page.y, z);
        if (dotObject1) dotObject1->SetActive(true);
        if (dotObject2) dotObject2->SetActive(false);
    } else if (swipeDirection == Core::Input::SwipeDirection::Right && screenTwoTransform) {
        const glm::vec3 page = screenTwoTransform->position();
        targetPostition = glm::vec3(page.x, page.y, z);
        if (dotObject1) dotObject1->SetActive(false);
        if (dotObject2) dotObject2->SetActive(true);
    }
    MoveCameraToTarget();
}

}  // namespace Core::Ui
