#pragma once
// What every GUI implementation shares: the pass machinery (one pass per queued key press,
// then the main pass), skin and tint, focus by control name, scroll-view placement and text
// measurement on top of a font metric that the implementation supplies.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/rich_text.h"

namespace platform::gui {

struct KeyPress {
    input::KeyCode key = input::KeyCode::None;
    char32_t character = 0;
    int nativeCode = 0;  // the implementation's own key code (SDL scan code), 0 for none
};

// The editor of a text field: its caret and selection (byte offsets; -1: at the end) and the
// text it showed last.
struct TextEditState {
    std::string text;
    int caret = -1;
    int selectionStart = -1;  // with selectionEnd, a selection when they differ
    int selectionEnd = -1;
    bool changedByGui = false;  // changed by key passes, SetFocusedEditorText and friends
};

// A skin with plain, readable defaults.
std::shared_ptr<GuiSkin> MakeDefaultSkin();

class GuiBase : public IGui {
public:
    GuiBase();

    // --- host side ---
    // Runs the GUI callback for this frame: once per queued key press, then the main pass.
    // Clears the queue.
    void RunGui(const std::function<void()>& onGui);
    // A key press for the next RunGui (the implementations queue their input through it).
    void QueueKey(input::KeyCode key, char32_t character = 0, int nativeCode = 0);
    const std::vector<KeyPress>& queuedKeys() const { return queue_; }

    // --- IGui ---
    GuiEvent& currentEvent() override { return event_; }
    bool isMainPass() const override { return mainPass_; }
    void SetSkin(std::shared_ptr<GuiSkin> skin) override;
    GuiSkin& skin() override { return *skin_; }
    Color color() const override { return tint_; }
    void SetColor(const Color& tint) override { tint_ = tint; }
    void SetNextControlName(std::string_view name) override { nextControlName_ = std::string(name); }
    void FocusControl(std::string_view name) override;
    void ClearFocus() override;
    std::string NameOfFocusedControl() const override { return focused_; }
    Vec2 BeginScrollView(const Rect& position, Vec2 scrollPosition, const Rect& content) override;
    void EndScrollView() override;
    Vec2 CalcSize(const GuiStyle& style, std::string_view text) override;
    float CalcHeight(const GuiStyle& style, std::string_view text, float width) override;

    // Lays out a style's text inside a rectangle's padding: runs relative to `area`'s top-left.
    TextLayout Layout(const GuiStyle& style, std::string_view text, float wrapWidth);
    float FontSize(const GuiStyle& style) const { return static_cast<float>(skin_->FontSizeOf(style)); }

protected:
    // Width of plain text on one line and the height of a line, at a font size.
    virtual float MeasureText(std::string_view plain, float fontSize) = 0;
    virtual float LineHeight(float fontSize) = 0;

    // Hooks around the main pass. `unusedKeys` are the key presses no pass consumed, in
    // order: the text fields receive them.
    virtual void BeginMainPass(const std::vector<KeyPress>& unusedKeys) { (void)unusedKeys; }
    virtual void EndMainPass() {}
    // Scroll input for a scroll view shown at `screenRect` (main pass only): pixels to add
    // to the scroll position.
    virtual Vec2 ScrollInput(const Rect& screenRect) {
        (void)screenRect;
        return {};
    }
    // Called in the main pass when a scroll view opens (its area on screen).
    virtual void OnScrollViewBegin(const Rect& screenRect, const Rect& clip, Vec2 scroll, const Rect& content) {
        (void)screenRect;
        (void)clip;
        (void)scroll;
        (void)content;
    }
    virtual void OnScrollViewEnd() {}

    // Where a rectangle given by the caller lies on screen (scroll views applied).
    Rect ToScreen(const Rect& rect) const;
    // The current clip rectangle on screen.
    Rect clipRect() const;
    std::vector<KeyPress>& keyQueue() { return queue_; }
    // Takes the name given by SetNextControlName (empty when none).
    std::string TakeControlName();
    // The control focused when the frame's passes began.
    const std::string& focusedAtFrameStart() const { return focusedAtFrameStart_; }
    // True when the named field takes typing in this frame: it has the keyboard focus and had
    // it when the frame began.
    bool TakesTyping(const std::string& name) const {
        return !name.empty() && focused_ == name && focusedAtFrameStart_ == name;
    }

    using EditState = TextEditState;
    EditState& editState(const std::string& name) { return edits_[name]; }
    const EditState* findEditState(const std::string& name) const {
        auto it = edits_.find(name);
        return it == edits_.end() ? nullptr : &it->second;
    }
    // Takes the text a caller passes in: a text that differs from what the field showed last
    // was changed from outside, and the caret goes to its end.
    void SyncEditText(EditState& state, const std::string& text);
    // Applies one key press to the editor: characters, Backspace, Delete, the left and right
    // arrows, Home and End. False for other keys (they are left to the caller).
    static bool ApplyEditKey(EditState& state, const KeyPress& key);
    // A text field's part of a key pass: applies and consumes the pass's key press when the
    // field takes typing. Returns the field's text.
    std::string EditInKeyPass(const std::string& name, const std::string& text);
    // Focus changed by the implementation itself (the user clicked into or out of a field).
    void SetFocusedName(std::string name) { focused_ = std::move(name); }

    bool mainPass_ = false;

private:
    struct ScrollFrame {
        Vec2 offset;
        Rect clip;
    };
    std::shared_ptr<GuiSkin> skin_;
    std::shared_ptr<GuiSkin> baseSkin_;
    bool inPass_ = false;
    Color tint_{};
    GuiEvent event_;
    std::vector<KeyPress> queue_;
    std::string nextControlName_;
    std::string focused_;
    std::string focusedAtFrameStart_;
    std::vector<ScrollFrame> scrollStack_;
    std::map<std::string, EditState> edits_;
};

}  // namespace platform::gui
