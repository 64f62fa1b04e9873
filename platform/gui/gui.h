#pragma once
// The immediate-mode GUI service: labels, buttons, a named text field with keyboard focus and
// caret control, a vertical scroll view, texture drawing with a global tint, styles from a
// skin with font sizes, text measurement and key events.
//
// Coordinates are screen pixels with the origin at the top-left corner and y growing
// downwards (unlike platform::input, whose y grows upwards).
//
// The model is one GUI callback per event, as scene components expect:
//   host, every frame:  gui.RunGui([&] { scene.RunGUI(); });
// RunGui calls the callback once per key press queued since the previous frame (event type
// KeyDown; drawing calls do nothing in these passes, buttons report no press, a text field
// returns its text unchanged) and then once for the frame's main pass (event type Repaint),
// in which controls are drawn, buttons report presses and text fields take typed text. A
// key event the callback consumes (GuiEvent::Use) does not reach the text fields.
//
// Game code reaches the host's GUI through Gui::current() (nullptr when there is none, as in
// a headless run without a recording GUI).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_code.h"
#include "platform/math/rect.h"

namespace platform::gui {

// x, y is the top-left corner here.
using Rect = platform::math::Rect;

struct Vec2 {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;
};

inline Color operator*(const Color& p, const Color& q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }

// Pixels of a texture, straight RGBA8, rows top to bottom. The GUI implementation uploads
// an image on first use and keeps it while the image lives.
struct Image {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

struct Texture {
    std::shared_ptr<const Image> image;
    bool valid() const { return image && image->width > 0 && image->height > 0; }
};

// Makes a texture of one colour (width x height pixels).
Texture MakeSolidTexture(std::string name, Color color, int width = 1, int height = 1);

struct RectOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

enum class TextAnchor { UpperLeft, MiddleLeft, MiddleCenter };

struct GuiStyle {
    std::string name;
    int fontSize = 0;  // 0: the skin's default size
    Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The normal state: a fill colour, then the background image stretched over it.
    Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    Texture background;
    // Fill colours of a button under the pointer and while pressed (alpha 0: normal fill).
    Color hoverBackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color activeBackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    RectOffset padding;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    // "<color=#RRGGBB>…</color>" (also #RRGGBBAA and colour names), <b> and <i> tags.
    bool richText = true;
};

struct GuiSkin {
    std::string name;
    int defaultFontSize = 16;
    GuiStyle box;
    GuiStyle label;
    GuiStyle button;
    GuiStyle textField;
    GuiStyle scrollView;  // drawn under a scroll view's area
    std::vector<GuiStyle> customStyles;

    // The first custom style of that name; nullptr when there is none.
    GuiStyle* FindStyle(std::string_view name);
    const GuiStyle* FindStyle(std::string_view name) const;
    int FontSizeOf(const GuiStyle& style) const { return style.fontSize > 0 ? style.fontSize : defaultFontSize; }
};

enum class EventType { Repaint, KeyDown, Used };

struct GuiEvent {
    EventType type = EventType::Repaint;
    input::KeyCode keyCode = input::KeyCode::None;
    char32_t character = 0;  // the typed character of a key press, 0 for none
    // Marks the event as handled: later code and the text fields ignore it.
    void Use() { type = EventType::Used; }
};

class IGui {
public:
    virtual ~IGui() = default;

    // Size of the drawable area in pixels.
    virtual Vec2 screenSize() const = 0;

    // The event of the current GUI pass.
    virtual GuiEvent& currentEvent() = 0;
    // True inside the main pass (drawing happens).
    virtual bool isMainPass() const = 0;

    // The skin of the GUI code (never null: a default one). Every pass starts with the skin
    // set outside the passes; one set inside a pass lasts for the rest of that pass.
    virtual void SetSkin(std::shared_ptr<GuiSkin> skin) = 0;
    virtual GuiSkin& skin() = 0;

    // The global tint, multiplied into everything drawn.
    virtual Color color() const = 0;
    virtual void SetColor(const Color& tint) = 0;

    virtual void Label(const Rect& rect, std::string_view text, const GuiStyle& style) = 0;
    // True in the pass where the button was clicked.
    virtual bool Button(const Rect& rect, std::string_view text, const GuiStyle& style) = 0;
    virtual void DrawTexture(const Rect& rect, const Texture& texture) = 0;

    // Names the next control (a text field) for the focus calls below.
    virtual void SetNextControlName(std::string_view name) = 0;
    // A single-line text field; returns the edited text.
    virtual std::string TextField(const Rect& rect, const std::string& text, const GuiStyle& style) = 0;
    // Keyboard focus by control name. Focus given during a frame takes effect from the next
    // frame's passes on (typing already queued for this frame does not reach the field).
    virtual void FocusControl(std::string_view name) = 0;
    virtual void ClearFocus() = 0;
    // The name of the control that has keyboard focus ("" for none).
    virtual std::string NameOfFocusedControl() const = 0;
    // Sets the text of the keyboard-focused text field's editor and puts its caret at the
    // end of the line.
    virtual void SetFocusedEditorText(const std::string& text) = 0;
    virtual void MoveFocusedCaretToEnd() = 0;

    // A clipped, vertically scrolling area over `position`. Controls inside are placed in the
    // coordinates of `content`: the content's top-left corner shows at the position's top-left
    // corner when the scroll position is 0. Returns the scroll position, clamped to the content.
    virtual Vec2 BeginScrollView(const Rect& position, Vec2 scrollPosition, const Rect& content) = 0;
    virtual void EndScrollView() = 0;

    // Size of the text on one line in the style, padding included (an empty text is one
    // line high).
    virtual Vec2 CalcSize(const GuiStyle& style, std::string_view text) = 0;
    // Height of the text wrapped at `width` (the style's padding included), when the style
    // wraps; else the height of its lines.
    virtual float CalcHeight(const GuiStyle& style, std::string_view text, float width) = 0;
};

// The GUI the host installed for game code.
class Gui {
public:
    static IGui* current();
    static void SetCurrent(IGui* gui);
};

}  // namespace platform::gui
