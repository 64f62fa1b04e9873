/*
 * Binds a scene object to a Ui entity after checking that both are fit for it.
 */
#include "ui/mono_beh_adv_ui.h"

#include <stdexcept>

#include "entity/ui/ui_entity.h"
#include "platform/ui/ui.h"

namespace Core::Extension {

void MonoBehAdvUi::Init(platform::ecs::Entity* iEntity) {
    auto* ui = dynamic_cast<::UiEntity*>(iEntity);
    if (!ui) throw std::invalid_argument("MonoBehAdvUi.Init: " + name() + " needs a Ui entity");
    auto* rect = GetComponent<platform::ui::RectTransform>();
    if (!rect) throw std::invalid_argument("MonoBehAdvUi.Init: " + name() + " has no RectTransform");
    // Both checks come first, so a throw leaves uiEntity_ and the entity's components as they
    // were.
    MonoBehAdv::Init(iEntity);
    uiEntity_ = ui;
    ui->AddRectTransform(rect);
    ui->AddHashCode(gameObject()->GetHashCode());
}

}  // namespace Core::Extension
