#pragma once

namespace Core::Ui {

// Registers the screens, views, buttons and UiRootSchema with the component registry so
// scene files can name them. Call once at start-up, before the scene loads (idempotent).
void RegisterUiComponents();

}  // namespace Core::Ui
