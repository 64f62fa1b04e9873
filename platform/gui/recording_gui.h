#pragma once
// A GUI without a screen for tests and headless runs: fixed text metrics, scripted input,
// and a record of every control drawn in the last main pass.
//
//   RecordingGui gui({800, 600});
//   Gui::SetCurrent(&gui);
//   gui.TypeText("console.list");        // key presses for the next frame
//   gui.PressKey(KeyCode::Return);
//   gui.RunGui([&] { component.OnGUI(); });
//   gui.Labels();                         // what the main pass drew
//
// Metrics: a code point is fontSize * charWidth pixels wide, a line fontSize * lineHeight
// high (tags of rich text take no room). Typed characters, Backspace, Delete, the left and
// right arrows, Home and End reach a text field that has the keyboard focus (and had it when
// the frame began) in the pass of their key press, in order, unless the GUI code consumed the
// press first; a key press whose pass drew no such field reaches it in the main pass.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui_base.h"

namespace platform::gui {

class RecordingGui : public GuiBase {
public:
    struct Metrics {
        float charWidth = 0.5f;
        float lineHeight = 1.0f;
    };

    enum class DrawKind { Label, Button, TextField, Texture, ScrollViewBegin, ScrollViewEnd };

    struct DrawCall {
        DrawKind kind = DrawKind::Label;
        Rect rect;         // as given
        Rect screenRect;   // on screen, scroll views applied
        std::string text;  // label or button text, field text, texture name
        std::string style;
        int fontSize = 0;
        Color tint;
        std::string controlName;
        bool pressed = false;  // a button that reported a press
        Vec2 scroll;           // ScrollViewBegin: the scroll position it returned
        Rect content;          // ScrollViewBegin: the content rectangle
    };

    RecordingGui();
    explicit RecordingGui(Vec2 screen);
    RecordingGui(Vec2 screen, Metrics metrics);

    Vec2 screenSize() const override { return screen_; }
    void SetScreenSize(Vec2 size) { screen_ = size; }

    // --- script for the next RunGui ---
    void PressKey(input::KeyCode key, char32_t character = 0) { QueueKey(key, character); }
    // One key press per code point (the key of the character where it has one).
    void TypeText(std::string_view utf8);
    // The user's edit: the field of that name returns this text in the next main pass.
    void SetFieldText(std::string controlName, std::string text);
    // The next main pass's first button with this text reports a press.
    void ClickButton(std::string text);
    // Added to the next scroll view's position in the main pass.
    void ScrollBy(Vec2 delta) { pendingScroll_ = delta; }

    // --- what the last main pass drew ---
    const std::vector<DrawCall>& frame() const { return frame_; }
    std::vector<DrawCall> Calls(DrawKind kind) const;
    std::vector<std::string> Labels() const;   // label texts in drawing order
    std::vector<std::string> Buttons() const;  // button texts in drawing order
    const DrawCall* FindLabel(std::string_view text) const;
    const DrawCall* FindButton(std::string_view text) const;
    // Clicks requested but not matched by any button in the last main pass.
    const std::vector<std::string>& unmatchedClicks() const { return unmatchedClicks_; }
    // Caret of a field (code points from the start, -1 at the end) and the text last given
    // to its editor.
    int caret(const std::string& controlName) const;
    std::optional<std::string> editorText(const std::string& controlName) const;
    int mainPassCount() const { return mainPasses_; }

    // --- IGui ---
    void Label(const Rect& rect, std::string_view text, const GuiStyle& style) override;
    bool Button(const Rect& rect, std::string_view text, const GuiStyle& style) override;
    void DrawTexture(const Rect& rect, const Texture& texture) override;
    std::string TextField(const Rect& rect, const std::string& text, const GuiStyle& style) override;
    void SetFocusedEditorText(const std::string& text) override;
    void MoveFocusedCaretToEnd() override;

protected:
    float MeasureText(std::string_view plain, float fontSize) override;
    float LineHeight(float fontSize) override { return fontSize * metrics_.lineHeight; }
    void BeginMainPass(const std::vector<KeyPress>& unusedKeys) override;
    void EndMainPass() override;
    Vec2 ScrollInput(const Rect& screenRect) override;
    void OnScrollViewBegin(const Rect& screenRect, const Rect& clip, Vec2 scroll, const Rect& content) override;
    void OnScrollViewEnd() override;

private:
    DrawCall Make(DrawKind kind, const Rect& rect, std::string text, const GuiStyle* style);

    Vec2 screen_;
    Metrics metrics_;
    std::vector<DrawCall> frame_;
    std::vector<DrawCall> building_;
    std::vector<KeyPress> typing_;
    std::map<std::string, std::string> fieldEdits_;
    std::vector<std::string> clicks_;
    std::vector<std::string> unmatchedClicks_;
    std::optional<Vec2> pendingScroll_;
    std::map<std::string, std::string> editorTexts_;
    int mainPasses_ = 0;
};

// The key on which a character is typed (US layout), KeyCode::None when none.
input::KeyCode KeyOfCharacter(char32_t character);

}  // namespace platform::gui
