/*
 * Runs the GUI without a window: input is scripted through calls, and drawing becomes a list of
 * DrawCall records that can be queried. TypeText, SetFieldText and ClickButton store input, which
 * the controls consume while they append their records to building_. EndMainPass swaps that list
 * into frame_, which the query methods read, so they show the last finished frame and not the one
 * in progress. Edits find their field by control name, and clicks find their button by its text.
 */
#include "platform/gui/recording_gui.h"

#include <algorithm>

namespace platform::gui {

using input::KeyCode;

// Relies on KeyCode listing A to Z and Alpha0 to Alpha9 without gaps: 'c' and 'C' both give A + 2.
// Characters without an entry give None, and TypeText still queues them as text.
KeyCode KeyOfCharacter(char32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(c - 'A'));
    if (c >= '0' && c <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + static_cast<int>(c - '0'));
    switch (c) {
        case ' ': return KeyCode::Space;
        case '.': return KeyCode::Period;
        case ',': return KeyCode::Comma;
        case '-': return KeyCode::Minus;
        case '=': return KeyCode::Equals;
        case '`': return KeyCode::BackQuote;
        case '/': return KeyCode::Slash;
        case ';': return KeyCode::Semicolon;
        case '\'': return KeyCode::Quote;
        case '[': return KeyCode::LeftBracket;
        case ']': return KeyCode::RightBracket;
        case '\\': return KeyCode::Backslash;
        default: return KeyCode::None;
    }
}

RecordingGui::RecordingGui() : RecordingGui(Vec2{1280.0f, 720.0f}) {}
RecordingGui::RecordingGui(Vec2 screen) : RecordingGui(screen, Metrics{}) {}
RecordingGui::RecordingGui(Vec2 screen, Metrics metrics) : screen_(screen), metrics_(metrics) {}

void RecordingGui::TypeText(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = DecodeUtf8(utf8, pos);
        QueueKey(KeyOfCharacter(c), c);
    }
}

// A second edit for the same name replaces the first. The edit overrides whatever was typed into
// the field and lasts until the next main pass ends, matched or not.
void RecordingGui::SetFieldText(std::string controlName, std::string text) {
    fieldEdits_[std::move(controlName)] = std::move(text);
}

void RecordingGui::ClickButton(std::string text) { clicks_.push_back(std::move(text)); }

std::vector<RecordingGui::DrawCall> RecordingGui::Calls(DrawKind kind) const {
    std::vector<DrawCall> out;
    for (const auto& c : frame_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingGui::Labels() const {
    std::vector<std::string> out;
    for (const auto& c : frame_)
        if (c.kind == DrawKind::Label) out.push_back(c.text);
    return out;
}

std::vector<std::string> RecordingGui::Buttons() const {
    std::vector<std::string> out;
    for (const auto& c : frame_)
        if (c.kind == DrawKind::Button) out.push_back(c.text);
    return out;
}

// Returns the first match in draw order. The pointer leads into frame_, so it is valid only until
// the next main pass ends.
const RecordingGui::DrawCall* RecordingGui::FindLabel(std::string_view text) const {
    for (const auto& c : frame_)
        if (c.kind == DrawKind::Label && c.text == text) return &c;
    return nullptr;
}

const RecordingGui::DrawCall* RecordingGui::FindButton(std::string_view text) const {
    for (const auto& c : frame_)
        if (c.kind == DrawKind::Button && c.text == text) return &c;
    return nullptr;
}

// The stored caret is a byte offset, and the result counts code points: after a two byte letter,
// offset 2 gives 1. The result is -1 for a caret at the end and also for an unknown field.
int RecordingGui::caret(const std::string& controlName) const {
    const EditState* state = findEditState(controlName);
    if (!state || state->caret < 0) return -1;
    return static_cast<int>(CountCodePoints(std::string_view(state->text).substr(0, state->caret)));
}

std::optional<std::string> RecordingGui::editorText(const std::string& controlName) const {
    auto it = editorTexts_.find(controlName);
    if (it == editorTexts_.end()) return std::nullopt;
    return it->second;
}

// Each code point has the same width, which makes layouts predictable: 4 characters at size 16
// with charWidth 0.5 measure 32.
float RecordingGui::MeasureText(std::string_view plain, float fontSize) {
    return static_cast<float>(CountCodePoints(plain)) * fontSize * metrics_.charWidth;
}

void RecordingGui::BeginMainPass(const std::vector<KeyPress>& unusedKeys) {
    typing_ = unusedKeys;
    building_.clear();
    ++mainPasses_;
}

// Publishes the records and drops the remaining input, so an edit or scroll that met no control
// does not leak into a later frame. Clicks that found no button are kept in unmatchedClicks_.
void RecordingGui::EndMainPass() {
    frame_.swap(building_);
    building_.clear();
    typing_.clear();
    fieldEdits_.clear();
    unmatchedClicks_ = std::move(clicks_);
    clicks_.clear();
    pendingScroll_.reset();
}

RecordingGui::DrawCall RecordingGui::Make(DrawKind kind, const Rect& rect, std::string text, const GuiStyle* style) {
    DrawCall call;
    call.kind = kind;
    call.rect = rect;
    call.screenRect = ToScreen(rect);
    call.text = std::move(text);
    if (style) {
        call.style = style->name;
        call.fontSize = skin().FontSizeOf(*style);
    }
    call.tint = color();
    return call;
}

void RecordingGui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    if (!mainPass_) return;
    building_.push_back(Make(DrawKind::Label, rect, std::string(text), &style));
}

bool RecordingGui::Button(const Rect& rect, std::string_view text, const GuiStyle& style) {
    if (!mainPass_) return false;
    DrawCall call = Make(DrawKind::Button, rect, std::string(text), &style);
    // One stored click presses one button. If two buttons share the text, the one drawn first
    // takes it, and the second needs another ClickButton call.
    auto it = std::find(clicks_.begin(), clicks_.end(), text);
    if (it != clicks_.end()) {
        clicks_.erase(it);
        call.pressed = true;
    }
    building_.push_back(call);
    return call.pressed;
}

void RecordingGui::DrawTexture(const Rect& rect, const Texture& texture) {
    if (!mainPass_) return;
    building_.push_back(Make(DrawKind::Texture, rect, texture.image ? texture.image->name : std::string(), nullptr));
}

// Later steps win: the caller's text is synced first, leftover key presses are applied next, and a
// SetFieldText edit replaces the result. Clearing typing_ keeps a second field from applying the
// same keys. An unnamed field returns its text unchanged.
std::string RecordingGui::TextField(const Rect& rect, const std::string& text, const GuiStyle& style) {
    const std::string name = TakeControlName();
    if (!mainPass_) return EditInKeyPass(name, text);
    std::string result = text;
    if (!name.empty()) {
        EditState& state = editState(name);
        SyncEditText(state, text);
        if (TakesTyping(name)) {
            // Key presses no key pass handed to a field.
            for (const KeyPress& k : typing_) ApplyEditKey(state, k);
            typing_.clear();
        }
        result = state.text;
        if (auto it = fieldEdits_.find(name); it != fieldEdits_.end()) {
            result = it->second;
            fieldEdits_.erase(it);
            SyncEditText(state, result);
        }
    }
    DrawCall call = Make(DrawKind::TextField, rect, result, &style);
    call.controlName = name;
    building_.push_back(call);
    return result;
}

void RecordingGui::SetFocusedEditorText(const std::string& text) {
    const std::string name = NameOfFocusedControl();
    if (name.empty()) return;
    EditState& state = editState(name);
    state.text = text;
    state.changedByGui = true;
    editorTexts_[name] = text;
}

void RecordingGui::MoveFocusedCaretToEnd() {
    const std::string name = NameOfFocusedControl();
    if (name.empty()) return;
    EditState& state = editState(name);
    state.caret = -1;
    state.selectionStart = state.selectionEnd = -1;
}

// The first scroll view that asks takes the whole pending scroll, whatever its rectangle, and
// later ones in the frame get zero.
Vec2 RecordingGui::ScrollInput(const Rect& screenRect) {
    (void)screenRect;
    if (!pendingScroll_) return {};
    const Vec2 d = *pendingScroll_;
    pendingScroll_.reset();
    return d;
}

void RecordingGui::OnScrollViewBegin(const Rect& screenRect, const Rect& clip, Vec2 scroll, const Rect& content) {
    (void)clip;
    DrawCall call;
    call.kind = DrawKind::ScrollViewBegin;
    call.rect = screenRect;
    call.screenRect = screenRect;
    call.style = skin().scrollView.name;
    call.tint = color();
    call.scroll = scroll;
    call.content = content;
    building_.push_back(call);
}

void RecordingGui::OnScrollViewEnd() {
    DrawCall call;
    call.kind = DrawKind::ScrollViewEnd;
    building_.push_back(call);
}

}  // namespace platform::gui
