/*
 * Builds the look that the console falls back on when its options carry no skin. The built-in
 * styles are set directly on a new skin, and the console's own styles are made as local values and
 * copied into the custom list at the end. Each call makes a separate skin, so changing one does
 * not affect another.
 */
#include "developer_console/console_skin.h"

namespace developer_console {

using platform::gui::Color;
using platform::gui::GuiStyle;
using platform::gui::TextAnchor;

std::shared_ptr<platform::gui::GuiSkin> MakeDefaultConsoleSkin() {
    auto skin = std::make_shared<platform::gui::GuiSkin>();
    skin->name = "console";
    skin->defaultFontSize = 30;

    skin->label.name = "label";
    skin->label.wordWrap = true;
    skin->label.padding = {6, 6, 2, 2};

    skin->button.name = "button";
    skin->button.backgroundColor = {0.22f, 0.26f, 0.36f, 0.95f};
    skin->button.hoverBackgroundColor = {0.30f, 0.36f, 0.50f, 1.0f};
    skin->button.activeBackgroundColor = {0.40f, 0.50f, 0.70f, 1.0f};
    skin->button.alignment = TextAnchor::MiddleCenter;
    skin->button.padding = {6, 6, 2, 2};

    skin->textField.name = "textfield";
    skin->textField.backgroundColor = {0.02f, 0.02f, 0.04f, 0.95f};
    skin->textField.padding = {6, 6, 2, 2};
    skin->textField.richText = false;

    skin->scrollView.name = "scrollview";
    skin->scrollView.backgroundColor = kDefaultPanelColor;

    skin->box.name = "box";
    skin->box.backgroundColor = {0.1f, 0.1f, 0.1f, 0.9f};

    GuiStyle suggestion;
    suggestion.name = "suggestion";
    suggestion.backgroundColor = {0.16f, 0.20f, 0.30f, 0.85f};
    suggestion.hoverBackgroundColor = {0.24f, 0.30f, 0.44f, 0.95f};
    suggestion.activeBackgroundColor = {0.34f, 0.44f, 0.64f, 1.0f};
    suggestion.padding = {6, 6, 2, 2};
    suggestion.alignment = TextAnchor::MiddleLeft;

    // Copied after the suggestion style is complete, so padding, alignment and the hover and
    // pressed colours carry over; only the name, background and text colour differ.
    GuiStyle active = suggestion;
    active.name = "suggestionActive";
    active.backgroundColor = {0.30f, 0.46f, 0.78f, 1.0f};
    active.textColor = {1.0f, 1.0f, 0.85f, 1.0f};

    GuiStyle imgBox;
    imgBox.name = "img_box";
    imgBox.background = platform::gui::MakeSolidTexture("img_box", Color{1.0f, 1.0f, 1.0f, 0.05f});

    // The list takes copies, so changes to the three locals must be made above this line to reach
    // the skin.
    skin->customStyles = {suggestion, active, imgBox};
    return skin;
}

}  // namespace developer_console
