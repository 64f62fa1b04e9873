/*
 * Drives the GUI passes of a frame and keeps the state that implementations share: focus, skin,
 * tint, scroll stack and text editors. RunGui replays the queued keys one pass at a time, collects
 * those that stayed unused and hands them to BeginMainPass before the main pass. Scroll views push
 * an offset and a clip that ToScreen and clipRect read until the matching EndScrollView. Text
 * measurement goes through Layout, which relies on the implementation's font metrics.
 */
#include "platform/gui/gui_base.h"

#include <algorithm>
#include <cmath>

namespace platform::gui {

namespace {
IGui* g_current = nullptr;

// Rectangles that do not meet give a zero size, not a negative one: spans 0..10 and 20..30 give x0
// = 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

IGui* Gui::current() { return g_current; }
void Gui::SetCurrent(IGui* gui) { g_current = gui; }

Texture MakeSolidTexture(std::string name, Color color, int width, int height) {
    auto image = std::make_shared<Image>();
    image->name = std::move(name);
    image->width = std::max(1, width);
    image->height = std::max(1, height);
    image->rgba.resize(static_cast<std::size_t>(image->width) * image->height * 4);
    auto channel = [](float v) {
        // clamp lets NaN through and lround has no defined result for it, so NaN becomes 0 first.
        // A channel of 0.5 gives 127.5, which rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f));
    };
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
        image->rgba[i] = channel(color.r);
        image->rgba[i + 1] = channel(color.g);
        image->rgba[i + 2] = channel(color.b);
        image->rgba[i + 3] = channel(color.a);
    }
    return Texture{std::move(image)};
}

GuiStyle* GuiSkin::FindStyle(std::string_view styleName) {
    for (auto& s : customStyles)
        if (s.name == styleName) return &s;
    return nullptr;
}

const GuiStyle* GuiSkin::FindStyle(std::string_view styleName) const {
    for (const auto& s : customStyles)
        if (s.name == styleName) return &s;
    return nullptr;
}

std::shared_ptr<GuiSkin> MakeDefaultSkin() {
    auto skin = std::make_shared<GuiSkin>();
    skin->name = "default";
    skin->defaultFontSize = 16;
    skin->box.name = "box";
    skin->box.backgroundColor = {0.15f, 0.15f, 0.15f, 0.9f};
    skin->label.name = "label";
    skin->label.wordWrap = true;
    skin->button.name = "button";
    skin->button.backgroundColor = {0.25f, 0.25f, 0.3f, 1.0f};
    skin->button.hoverBackgroundColor = {0.35f, 0.35f, 0.42f, 1.0f};
    skin->button.activeBackgroundColor = {0.45f, 0.45f, 0.55f, 1.0f};
    skin->button.alignment = TextAnchor::MiddleCenter;
    skin->button.padding = {6, 6, 3, 3};
    skin->textField.name = "textfield";
    skin->textField.backgroundColor = {0.1f, 0.1f, 0.1f, 1.0f};
    skin->textField.padding = {4, 4, 2, 2};
    skin->textField.richText = false;
    skin->scrollView.name = "scrollview";
    return skin;
}

GuiBase::GuiBase() : skin_(MakeDefaultSkin()), baseSkin_(skin_) {}

void GuiBase::SetSkin(std::shared_ptr<GuiSkin> skin) {
    // Null selects a fresh default skin, which keeps skin_ dereferenceable for skin() and
    // FontSize().
    skin_ = skin ? std::move(skin) : MakeDefaultSkin();
    if (!inPass_) baseSkin_ = skin_;  // set by the host: every pass starts with it
}

void GuiBase::QueueKey(input::KeyCode key, char32_t character, int nativeCode) {
    queue_.push_back({key, character, nativeCode});
}

void GuiBase::RunGui(const std::function<void()>& onGui) {
    // TakesTyping compares the focus with this snapshot, so a field focused by a callback does not
    // receive keys already queued for this frame.
    focusedAtFrameStart_ = focused_;
    std::vector<KeyPress> keys;
    // Swapping empties the queue before any callback runs, so a key queued during a pass waits for
    // the next RunGui.
    keys.swap(queue_);
    std::vector<KeyPress> unused;
    // Every pass starts from the same state, whatever the one before it left behind.
    auto startPass = [this](GuiEvent event, bool main) {
        event_ = event;
        mainPass_ = main;
        scrollStack_.clear();
        nextControlName_.clear();
        tint_ = Color{};
        skin_ = baseSkin_;
    };
    inPass_ = true;
    for (const KeyPress& key : keys) {
        startPass(GuiEvent{EventType::KeyDown, key.key, key.character}, false);
        if (onGui) onGui();
        if (event_.type != EventType::Used) unused.push_back(key);
    }
    startPass(GuiEvent{EventType::Repaint, input::KeyCode::None, 0}, true);
    BeginMainPass(unused);
    if (onGui) onGui();
    EndMainPass();
    mainPass_ = false;
    inPass_ = false;
    // Undoes what the last pass set, so measurements made between frames use the host's skin.
    skin_ = baseSkin_;
    tint_ = Color{};
    scrollStack_.clear();
}

void GuiBase::FocusControl(std::string_view name) { focused_ = std::string(name); }

void GuiBase::ClearFocus() { focused_.clear(); }

std::string GuiBase::TakeControlName() {
    std::string name;
    // The swap also clears the stored name, so it applies to one control and not to those after
    // it.
    name.swap(nextControlName_);
    return name;
}

Rect GuiBase::ToScreen(const Rect& rect) const {
    if (scrollStack_.empty()) return rect;
    // The innermost frame is enough: its offset was computed from a rectangle already converted by
    // ToScreen, so it includes the outer views.
    const Vec2& o = scrollStack_.back().offset;
    return {rect.x + o.x, rect.y + o.y, rect.width, rect.height};
}

Rect GuiBase::clipRect() const {
    if (scrollStack_.empty()) {
        const Vec2 s = screenSize();
        return {0.0f, 0.0f, s.x, s.y};
    }
    return scrollStack_.back().clip;
}

Vec2 GuiBase::BeginScrollView(const Rect& position, Vec2 scroll, const Rect& content) {
    const Rect screen = ToScreen(position);
    // Scroll input is added in the main pass only. Adding it in key passes too would apply it once
    // more for each queued key.
    if (mainPass_) {
        const Vec2 delta = ScrollInput(screen);
        scroll.x += delta.x;
        scroll.y += delta.y;
    }
    // Content smaller than the view gives a limit of 0, so it cannot scroll.
    const float maxX = std::max(0.0f, content.width - position.width);
    const float maxY = std::max(0.0f, content.height - position.height);
    auto clampAxis = [](float v, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, hi); };
    scroll.x = clampAxis(scroll.x, maxX);
    scroll.y = clampAxis(scroll.y, maxY);
    // Cutting with the current clip keeps a nested view from drawing outside its parent.
    const Rect clip = Intersect(screen, clipRect());
    // With the view at y 100, content starting at 0 and a scroll of 30, the offset is 70: a
    // control at y 30 appears at the view's top edge.
    const Vec2 offset{screen.x - content.x - scroll.x, screen.y - content.y - scroll.y};
    // Called before the push, so ToScreen and clipRect still describe the outer view inside the
    // hook. EndScrollView pops before its hook for the same result.
    if (mainPass_) OnScrollViewBegin(screen, clip, scroll, content);
    scrollStack_.push_back({offset, clip});
    return scroll;
}

void GuiBase::EndScrollView() {
    if (scrollStack_.empty()) return;
    scrollStack_.pop_back();
    if (mainPass_) OnScrollViewEnd();
}

void GuiBase::SyncEditText(EditState& state, const std::string& text) {
    // A caller that passes back the text it got last time keeps its caret and selection.
    if (state.text == text) return;
    state.text = text;
    state.caret = -1;
    state.selectionStart = state.selectionEnd = -1;
}

namespace {

// Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of a character. In a text
// holding only a two-byte character, position 2 goes to 1, a continuation byte, and then to 0.
std::size_t PreviousCodePoint(const std::string& s, std::size_t pos) {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

std::size_t NextCodePoint(const std::string& s, std::size_t pos) {
    if (pos >= s.size()) return s.size();
    DecodeUtf8(s, pos);
    return pos;
}

}  // namespace

bool GuiBase::ApplyEditKey(EditState& state, const KeyPress& key) {
    std::string& text = state.text;
    // A negative caret means the end of the text, and a stored one past the end is pulled back to
    // it.
    std::size_t caret = state.caret < 0 ? text.size() : std::min<std::size_t>(state.caret, text.size());
    const bool hasSelection =
        state.selectionStart >= 0 && state.selectionEnd >= 0 && state.selectionStart != state.selectionEnd;
    auto eraseSelection = [&] {
        // A selection may run backwards: start 5 and end 2 erase bytes 2 to 4 and leave the caret
        // at 2.
        const std::size_t a = std::min<std::size_t>(std::min(state.selectionStart, state.selectionEnd), text.size());
        const std::size_t b = std::min<std::size_t>(std::max(state.selectionStart, state.selectionEnd), text.size());
        text.erase(a, b - a);
        caret = a;
    };
    bool handled = true;
    switch (key.key) {
        case input::KeyCode::Backspace:
            if (hasSelection) eraseSelection();
            else if (caret > 0) {
                const std::size_t p = PreviousCodePoint(text, caret);
                text.erase(p, caret - p);
                caret = p;
            }
            break;
        case input::KeyCode::Delete:
            if (hasSelection) eraseSelection();
            else if (caret < text.size()) text.erase(caret, NextCodePoint(text, caret) - caret);
            break;
        case input::KeyCode::LeftArrow: caret = PreviousCodePoint(text, caret); break;
        case input::KeyCode::RightArrow: caret = NextCodePoint(text, caret); break;
        case input::KeyCode::Home: caret = 0; break;
        case input::KeyCode::End: caret = text.size(); break;
        default:
            // Control characters, including 127 and the 0 of a key without a character, are not
            // inserted. Such keys are reported as unhandled and leave caret and selection alone.
            if (key.character >= 32 && key.character != 127) {
                if (hasSelection) eraseSelection();
                std::string typed;
                AppendUtf8(typed, key.character);
                text.insert(caret, typed);
                caret += typed.size();
            } else {
                handled = false;
            }
            break;
    }
    // A recognised key counts as handled even when it changes nothing, such as Backspace at the
    // start of the text. It also drops the selection.
    if (handled) {
        // A caret at the end is stored as -1, the same form that SyncEditText uses.
        state.caret = caret >= text.size() ? -1 : static_cast<int>(caret);
        state.selectionStart = state.selectionEnd = -1;
    }
    return handled;
}

std::string GuiBase::EditInKeyPass(const std::string& name, const std::string& text) {
    if (name.empty()) return text;
    EditState& state = editState(name);
    // Synced before the focus test, so a field without focus also follows text changed by its
    // caller.
    SyncEditText(state, text);
    // Use() turns the event type into Used, so a second field in the same pass fails this test and
    // one key edits one field only.
    if (!TakesTyping(name) || event_.type != EventType::KeyDown) return text;
    if (!ApplyEditKey(state, KeyPress{event_.keyCode, event_.character, 0})) return text;
    // Marks the key as consumed, which keeps RunGui from passing it on to the main pass as well.
    event_.Use();
    state.changedByGui = true;
    return state.text;
}

TextLayout GuiBase::Layout(const GuiStyle& style, std::string_view text, float wrapWidth) {
    const float size = FontSize(style);
    // Without rich text the whole string becomes one run, so tags in it are shown and measured as
    // typed.
    const std::vector<TextRun> runs = style.richText ? ParseRichText(text, style.textColor)
                                                     : std::vector<TextRun>{{std::string(text), style.textColor}};
    return LayoutText(runs, wrapWidth, LineHeight(size), [&](std::string_view s) { return MeasureText(s, size); });
}

Vec2 GuiBase::CalcSize(const GuiStyle& style, std::string_view text) {
    const TextLayout layout = Layout(style, text, 0.0f);
    return {layout.width + style.padding.left + style.padding.right,
            layout.height + style.padding.top + style.padding.bottom};
}

float GuiBase::CalcHeight(const GuiStyle& style, std::string_view text, float width) {
    const float inner = width - style.padding.left - style.padding.right;
    // Width 0 stands for no wrapping, so a wrapping style needs at least 1: a width of 10 with
    // paddings of 6 and 6 leaves -2, which becomes 1.
    const TextLayout layout = Layout(style, text, style.wordWrap ? std::max(inner, 1.0f) : 0.0f);
    return layout.height + style.padding.top + style.padding.bottom;
}

}  // namespace platform::gui
