#pragma once
// The console's skin when none is set on the component: the skin's label, button, text
// field and scroll-view styles, and the custom styles "suggestion", "suggestionActive" and
// "img_box" (whose background image is drawn under every output row).

#include <memory>

#include "platform/gui/gui.h"

namespace developer_console {

std::shared_ptr<platform::gui::GuiSkin> MakeDefaultConsoleSkin();

// The panel's background colour in the default skin.
inline constexpr platform::gui::Color kDefaultPanelColor{0.06f, 0.08f, 0.14f, 0.94f};

}  // namespace developer_console
