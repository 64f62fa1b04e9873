/*
 * Publishes one live component through a static pointer and resolves two of its references for
 * callers elsewhere. Awake sets the pointer and OnDestroy clears it, so the accessors find
 * something only between those two calls. Registration ties four authored field names to the
 * members that the accessors and other readers use.
 */
#include "core/common/ui_helper.h"

#include <string>

#include "core/debug/dbg.h"
#include "platform/scene/registry.h"

UIHelper* UIHelper::_instance = nullptr;

void UIHelper::Awake() {
    if (_instance && _instance != this)
        Dbg::LogWarning("UIHelper: a second UIHelper (" + name() + ") replaces " + _instance->name());
    _instance = this;
}

void UIHelper::OnDestroy() {
    // With two instances, the replaced one may be destroyed after its successor woke. The
    // comparison keeps that late call from clearing the successor's pointer.
    if (_instance == this) _instance = nullptr;
}

namespace {

// Taking a pointer to member lets one body serve references of different target types. The result
// is null in both failure cases, so callers must test it.
template <class T>
T* referenceOrLog(const platform::scene::Ref<T> UIHelper::*field, const char* fieldName, const char* user) {
    if (!UIHelper::_instance) {
        Dbg::LogError(std::string(user) + ": no UIHelper in the scene, " + fieldName + " is not available");
        return nullptr;
    }
    T* target = (UIHelper::_instance->*field).get();
    if (!target) Dbg::LogError(std::string(user) + ": UIHelper." + fieldName + " is not set");
    return target;
}

}  // namespace

platform::scene::GameObject* UIHelper::ScreenLoadingOrLog(const char* user) {
    return referenceOrLog(&UIHelper::_ScreenLoading, "_ScreenLoading", user);
}

platform::ui::Image* UIHelper::TouchImageOrLog(const char* user) {
    return referenceOrLog(&UIHelper::_tImage, "_tImage", user);
}

namespace Core::Common {

void RegisterUiHelper() {
    platform::scene::ComponentRegistry::Register<UIHelper>("UIHelper")
        .Field("_JsLink", &UIHelper::_JsLink)
        .Field("_tutorial", &UIHelper::_tutorial)
        .Field("_tImage", &UIHelper::_tImage)
        .Field("_ScreenLoading", &UIHelper::_ScreenLoading);
}

}  // namespace Core::Common
