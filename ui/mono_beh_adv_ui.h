#pragma once
// A UI scene object bound to a Ui entity: the entity gets the object's RectTransform and
// its HashCode. Every screen and view derives from it.

#include "core/extension/mono_beh_adv.h"

class UiEntity;

namespace Core::Extension {

class MonoBehAdvUi : public MonoBehAdv {
public:
    // Throws std::invalid_argument for an entity that is not a Ui entity, and for an object
    // without a RectTransform.
    void Init(platform::ecs::Entity* iEntity) override;
    ::UiEntity* UIEntity() const { return uiEntity_; }

private:
    ::UiEntity* uiEntity_ = nullptr;
};

}  // namespace Core::Extension
