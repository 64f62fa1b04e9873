/*
 * Runs a drop-down console window whose work is split between a frame step and GUI passes. Update
 * turns a toggle request into a slide and works out the panel rectangle; OnGUI then draws with
 * that rectangle and handles keys, so Update has to run first. Output reaches the history through
 * a handler on the backend, while typed or suggested lines go back to the backend for execution.
 * Drawing also sets the suggestion that the Enter and Tab handling of a later pass uses. The
 * history index and the suggestion index share the arrow keys, and at most one of them differs
 * from -1.
 */
#include "developer_console/console_gui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "developer_console/console_skin.h"
#include "developer_console/console_utility.h"
#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"

namespace developer_console::gui {

using platform::gui::Gui;
using platform::gui::GuiEvent;
using platform::input::KeyCode;

namespace {

// The tolerance grows with the values but has a floor, so comparing with 0 still works. For a
// closed position of -380 it is about 0.00038.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// NaN is sorted out first because it passes through std::clamp unchanged, and converting it to int
// is undefined. The clamp is done in double for the same reason: the cast then sees only values
// that fit. 35.7 becomes 35, and 1000 becomes 256.
int ClampFont(double size) {
    if (std::isnan(size)) return ConsoleGui::kMinFontSize;
    return static_cast<int>(std::clamp(std::trunc(size), static_cast<double>(ConsoleGui::kMinFontSize),
                                       static_cast<double>(ConsoleGui::kMaxFontSize)));
}

// Empty pieces are kept, so the result has one piece more than the text has dots: "" gives one
// empty piece and "console." gives "console" and "". The suggestion code relies on this to index
// the segment being typed.
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

// One event serves all windows in the process. It is built on the first call, so subscribing does
// not depend on the initialization order of other statics.
Multicast<bool>& ConsoleGui::OnStateChanged() {
    static Multicast<bool> event;
    return event;
}

// The caller does not own the result. It is either the skin's own style or the copy held by
// `fallback`, so that unique_ptr must live as long as the pointer is used.
GuiStyle* ConsoleGui::TakeStyle(const char* name, std::unique_ptr<GuiStyle>& fallback) {
    if (GuiStyle* style = skin_->FindStyle(name)) return style;
    // A skin without the style still works: a copy of its label style stands in.
    fallback = std::make_unique<GuiStyle>(skin_->label);
    fallback->name = name;
    return fallback.get();
}

ConsoleGui::ConsoleGui(backend::ConsoleBackend& backend, const Options& options)
    : m_options(options), m_backend(backend) {
    // A skin passed in the options is shared, not copied: font sizes set by this window change it
    // for its other users too.
    skin_ = options.skin ? options.skin : MakeDefaultConsoleSkin();
    m_options.skin = skin_;
    greycolorstr_ = ConsoleUtility::ToHex(options.colors.suggestionGreyed);

    // Both style pointers must be set before SetFontSize runs below, which dereferences them
    // without a check.
    suggestionStyle_ = TakeStyle("suggestion", fallbackSuggestion_);
    suggestionActiveStyle_ = TakeStyle("suggestionActive", fallbackSuggestionActive_);
    if (const GuiStyle* box = skin_->FindStyle("img_box")) imgBox_ = box->background;

    // The lower bound is applied before the cast, since a negative limit would turn into a huge
    // std::size_t.
    msgHistory_.setCapacity(static_cast<std::size_t>(std::max<std::int32_t>(1, m_options.MaxConsoleLines)));
    ReserveLines(msgHistory_, backend::ConsoleBackend::kMaxOutputHistory,
                 [](MsgData& row) -> std::string& { return row.msg; });
    rowText_.reserve(kLineRoom);
    // The handler captures `this`, so its id is kept for the destructor to remove it.
    writeLineHandler_ = m_backend.OnWriteLine.Add([this](const std::string& text) { OnWriteLine(text); });

    // The size comes before the positions because ClosedPosition depends on the console height.
    // With no stored preference the 0 is clamped to size 1.
    SetSize(platform::prefs::PlayerPrefs::GetInt(kSizePreferenceKey, 0));
    consoleCurrentPosition_ = ClosedPosition();
    consoleTargetPosition_ = ClosedPosition();
    SetFontSize(30);

    // `this` is passed as the owner here, and the destructor passes it again when it gives the
    // names back.
    m_backend.RegisterVariable<std::int32_t>([this](std::int32_t v) { SetFontSize(v); }, this, "console.fontSize", "");
    m_backend.RegisterVariable<float>([this](float v) { SetCommandButonScale(v); }, this, "console.btnScale", "");
    m_backend.RegisterVariable<std::int32_t>([this](std::int32_t v) { SetSize(v); }, this, "console.size",
                                             "Only 1,2,3");
    m_backend.RegisterCommand(
        "console.clr", this, [this](const backend::Tokens& t) { Clear(t); }, "");
}

ConsoleGui::~ConsoleGui() {
    m_backend.OnWriteLine.Remove(writeLineHandler_);
    // The backend may outlive the window: take the window's names back.
    auto quietly = [](auto&& fn) {
        // An exception leaving a destructor would end the program. Each removal gets its own
        // guard, so one that fails does not stop the ones after it.
        try {
            fn();
        } catch (const std::exception&) {}
    };
    quietly([&] { m_backend.UnregisterVariable<std::int32_t>("console.fontSize", this); });
    quietly([&] { m_backend.UnregisterVariable<float>("console.btnScale", this); });
    quietly([&] { m_backend.UnregisterVariable<std::int32_t>("console.size", this); });
    quietly([&] { m_backend.RemoveCommandIfExists("console.clr", this); });
}

Vec2 ConsoleGui::ScreenSize() const {
    if (IGui* gui = Gui::current()) lastScreen_ = gui->screenSize();
    else
        lastScreen_ = {static_cast<float>(platform::app::Application::screenWidth()),
                       static_cast<float>(platform::app::Application::screenHeight())};
    return lastScreen_;
}

// Sizes 1, 2 and 3 give a third, a half and three quarters of the screen: 360, 540 and 810 on a
// screen 1080 high.
float ConsoleGui::ConsoleHeight() const {
    const float h = ScreenSize().y;
    switch (consoleSize_) {
        case 2: return h * 0.5f;
        case 3: return h * 0.25f + h * 0.5f;
        default: return h / 3.0f;
    }
}

// Only the size in use is clamped. The preference keeps the number as given, and the constructor
// sends it through this clamp again on the next start.
void ConsoleGui::SetSize(std::int32_t size) {
    consoleSize_ = std::clamp<std::int32_t>(size, 1, 3);
    platform::prefs::PlayerPrefs::SetInt(kSizePreferenceKey, size);
}

// The sum is made in double so that a size near INT32_MAX cannot overflow. 30 gives 35 for
// suggestions, 30 for labels and buttons, and 42 for the input field. Setting a size also replaces
// any earlier scaling of the suggestion style.
void ConsoleGui::SetFontSize(std::int32_t size) {
    const double n = static_cast<double>(size);
    suggestionStyle_->fontSize = ClampFont(n + 5.0);
    suggestionActiveStyle_->fontSize = ClampFont(n + 5.0);
    skin_->label.fontSize = ClampFont(n);
    skin_->button.fontSize = ClampFont(n);
    skin_->textField.fontSize = ClampFont(n * 1.4);
}

// The factor applies to the current size, so calls add up: from 35, a scale of 2 gives 70 and a
// second one gives 140. The style of the selected row keeps its size.
void ConsoleGui::SetCommandButonScale(float scale) {
    if (std::isnan(scale)) return;
    const int current = skin_->FontSizeOf(*suggestionStyle_);
    suggestionStyle_->fontSize = ClampFont(static_cast<double>(current) * static_cast<double>(scale));
}

void ConsoleGui::Clear(const backend::Tokens&) { msgHistory_.clear(); }

// `count` holds repeats after the first write, so three equal lines in a row make one row with
// count 2. It stops at INT32_MAX instead of overflowing. Only the newest row is compared; the same
// text further up starts a new row.
void ConsoleGui::OnWriteLine(const std::string& text) {
    if (!msgHistory_.empty() && msgHistory_.back().msg == text) {
        if (msgHistory_.back().count < INT32_MAX) ++msgHistory_.back().count;
    } else {
        MsgData& row = msgHistory_.push_back();
        row.msg.assign(text);
        row.count = 0;
    }
    ScrollToBottom();
}

void ConsoleGui::ScrollToBottom() {
    // Rows can be measured only with a current GUI, and lines may be written outside a GUI pass.
    if (IGui* gui = Gui::current()) consoleScrollPosition_ = {0.0f, ContentHeight(*gui)};
    else consoleScrollPosition_ = {0.0f, FLT_MAX};  // clamped by the next scroll view
}

// A row with msg "ok" and count 2 reads "ok   x2". An unrepeated row returns its own string
// without touching the buffer.
const std::string& ConsoleGui::RowText(const MsgData& row) {
    if (row.count == 0) return row.msg;
    rowText_.assign(row.msg).append("   x").append(std::to_string(row.count));
    return rowText_;
}

// The width must match the one DrawHistory measures with, or the row heights there would not add
// up to this total.
float ConsoleGui::ContentHeight(IGui& gui) {
    const float width = ScreenSize().x;
    float height = 0.0f;
    for (const MsgData& row : msgHistory_) height += gui.CalcHeight(skin_->label, RowText(row), width);
    return height;
}

void ConsoleGui::Update(float deltaTime) {
    const Vec2 screen = ScreenSize();
    // y = 0 is the open position, which is right once an opening slide has finished. While the
    // panel slides or jumps, the branches below overwrite it.
    rectConsole_ = {0.0f, 0.0f, screen.x, ConsoleHeight()};
    // True only from the Update that opens the window until the next one, so the GUI passes in
    // between can take focus and swallow the opening key press.
    consoleWasOpened_ = false;
    inputToggleConsole_ = platform::input::Input::GetKeyDown(m_options.ConsoleKey);

    // A toggle may come from the polled key or from a key event seen by ControlInputField. Both
    // flags are cleared together, so one press reported both ways before this point toggles once.
    if (inputToggleConsole_ || guiToggleConsole_) {
        inputToggleConsole_ = false;
        guiToggleConsole_ = false;
        if (m_consoleShown) {
            // Only the time restarts, not the position, so a toggle in mid-slide turns the panel
            // round from where it is.
            m_lerpTime = 0.0f;
            m_consoleShown = false;
            consoleTargetPosition_ = ClosedPosition();
            // However it closed, the field lets go of the keyboard: a field that kept it would
            // type the toggle key of the next opening into the emptied input.
            if (IGui* gui = Gui::current()) gui->ClearFocus();
            OnStateChanged()(false);
        } else {
            consoleTargetPosition_ = 0.0f;
            // Opening handlers run before m_consoleShown is set and before the input is cleared,
            // so input text set by a handler does not survive.
            OnStateChanged()(true);
            m_consoleShown = true;
            m_lerpTime = 0.0f;
            consoleInput_.clear();
            consoleWasOpened_ = true;
            ScrollToBottom();
        }
    }

    const float tween = m_options.TweenTime;
    // Written as a negation so that a NaN time also takes this branch; a plain `<=` would be false
    // for it.
    if (!(tween > kTweenThreshold)) {
        // No time to slide (or no sane time at all): the panel jumps to its target.
        m_lerpTime = std::isfinite(tween) ? std::max(tween, 0.0f) : 0.0f;
        consoleCurrentPosition_ = consoleTargetPosition_;
        rectConsole_.y = consoleCurrentPosition_;
        drawConsole_ = !Approximately(consoleCurrentPosition_, ClosedPosition());
    } else if (m_lerpTime < tween - kTweenThreshold) {
        const float dt = std::isfinite(deltaTime) ? deltaTime : 0.0f;
        m_lerpTime = std::clamp(m_lerpTime + dt, 0.0f, tween);
        // The step starts from the current position, not from where the slide began, so the panel
        // closes in quickly at first. With a tween of 1 and steps of 0.25, -380 moves to -285,
        // -142.5, -35.625 and then 0.
        consoleCurrentPosition_ = Lerp(consoleCurrentPosition_, consoleTargetPosition_, m_lerpTime / tween);
        rectConsole_.y = consoleCurrentPosition_;
        drawConsole_ = !Approximately(consoleCurrentPosition_, ClosedPosition());
    }
}

void ConsoleGui::OnGUI() {
    IGui* gui = Gui::current();
    if (!gui || !drawConsole_) return;
    gui->SetSkin(skin_);
    if (m_consoleShown) {
        DrawHistory(*gui);
        ControlInputField(*gui);
    }
}

// Unlike OnGUI, this neither sets the skin nor looks at drawConsole_.
void ConsoleGui::DrawConsole() {
    IGui* gui = Gui::current();
    if (gui && m_consoleShown) DrawHistory(*gui);
}

void ConsoleGui::DrawHistory(IGui& gui) {
    const float screenWidth = ScreenSize().x;
    const GuiStyle& label = skin_->label;
    const float content = ContentHeight(gui);
    const Rect view{rectConsole_.x, rectConsole_.y, rectConsole_.width - 10.0f, content};
    consoleScrollPosition_ = gui.BeginScrollView(rectConsole_, consoleScrollPosition_, view);
    // Rows are laid out upwards from the newest. Taking the larger height keeps a short history at
    // the bottom edge: three rows of 20 in a panel of 360 land at 340, 320 and 300.
    float y = std::max(rectConsole_.height, content);
    for (auto it = msgHistory_.rbegin(); it != msgHistory_.rend(); ++it) {
        // This may refer to the shared row buffer, so nothing that calls RowText, ContentHeight
        // included, may run before the row is drawn.
        const std::string& text = RowText(*it);
        const float h = gui.CalcHeight(label, text, screenWidth);
        y -= h;
        gui.DrawTexture({0.0f, y, screenWidth, h}, imgBox_);
        gui.Label({0.0f, y, rectConsole_.width - 10.0f, h}, text, label);
    }
    gui.EndScrollView();
}

// `line` may be consoleInput_ itself, so the input must not be cleared until the backend has run
// it.
void ConsoleGui::ExecuteInput(const std::string& line) {
    m_backend.ExecuteLine(line);
    consoleInput_.clear();
    ScrollToBottom();
}

void ConsoleGui::HandleInput(const std::string& text) { ExecuteInput(text); }

// Index 0 is the last history element and -1 means no recall, which leaves the input alone. With
// three entries, index 0 reads element 2, and an index of 5 is clamped to 2 and reads element 0.
void ConsoleGui::RecallHistory() {
    const int n = static_cast<int>(m_backend.commandHistory().size());
    currentCommandHistoryIndex_ = std::clamp(currentCommandHistoryIndex_, -1, n - 1);
    if (n > 0 && currentCommandHistoryIndex_ != -1)
        consoleInput_ = m_backend.commandHistory()[static_cast<std::size_t>(n - 1 - currentCommandHistoryIndex_)];
}

// Keys are handled before the text field is drawn, so the field does not act on events used here
// and shows the changed input in the same pass.
void ConsoleGui::ControlInputField(IGui& gui) {
    GuiEvent& e = gui.currentEvent();
    if (e.type == platform::gui::EventType::KeyDown && e.keyCode == m_options.ConsoleKey) {
        if (!consoleWasOpened_) {
            gui.ClearFocus();
            // Closing is only requested here; the next Update does it, which keeps the state
            // change and its event in one place.
            guiToggleConsole_ = true;
            e.Use();
            return;
        }
        // The press that opened the window is not typing for the input line.
        e.Use();
    }

    if (e.type == platform::gui::EventType::KeyDown && gui.NameOfFocusedControl() == INPUT_FIELD_NAME) {
        switch (e.keyCode) {
            case KeyCode::Return:
            case KeyCode::KeypadEnter:
                e.Use();
                if (currentSuggestionIndex_ == -1) {
                    if (!consoleInput_.empty()) ExecuteInput(consoleInput_);
                } else {
                    const std::string suggestion = currentSuggestion_.value_or("");
                    if (!suggestion.empty()) ExecuteInput(suggestion);
                    currentSuggestion_.reset();
                    currentSuggestionIndex_ = -1;
                }
                break;
            case KeyCode::Tab:
                e.Use();
                if (m_options.classicRegim) {
                    if (currentSuggestionIndex_ == -1) ClassicComplete();
                    else consoleInput_ = currentSuggestion_.value_or("");
                } else {
                    AutoComplete2();
                }
                moveCursorToEnd_ = true;
                break;
            case KeyCode::DownArrow:
                e.Use();
                if (currentCommandHistoryIndex_ == -1) {
                    // The index may run past the last suggestion here; the drawing code sets it
                    // back to 0 when it exceeds the number of matches. Going up from 0 returns to
                    // -1, meaning nothing is selected.
                    ++currentSuggestionIndex_;
                } else {
                    --currentCommandHistoryIndex_;
                    RecallHistory();
                    moveCursorToEnd_ = true;
                }
                break;
            case KeyCode::UpArrow:
                e.Use();
                if (currentSuggestionIndex_ != -1) {
                    --currentSuggestionIndex_;
                    currentCommandHistoryIndex_ = -1;
                } else {
                    ++currentCommandHistoryIndex_;
                    RecallHistory();
                    moveCursorToEnd_ = true;
                }
                break;
            default:
                // Any other key may change the text, so neither a recalled line nor a selected row
                // stays current.
                currentCommandHistoryIndex_ = -1;
                currentSuggestionIndex_ = -1;
                break;
        }
    }

    const Rect field = DrawInputField(gui);
    const Vec2 anchor{field.x, field.y + gui.CalcSize(skin_->textField, consoleInput_).y + 5.0f};
    if (m_options.classicRegim) DrawClassicSuggestions(gui, anchor);
    else DrawTouchSuggestions(gui, anchor, rectConsole_.y + rectConsole_.height);

    if (consoleWasOpened_) gui.FocusControl(INPUT_FIELD_NAME);
}

Rect ConsoleGui::DrawInputField(IGui& gui) {
    const Vec2 screen = ScreenSize();
    const float panelBottom = rectConsole_.y + rectConsole_.height;
    // The width leaves room for the "DEL" button: on a screen 1920 wide the field ends at 1815 and
    // the button starts at 1820.
    Rect field{5.0f, panelBottom + 5.0f, screen.x - 110.0f, 50.0f};
    const float textWidth = gui.CalcSize(skin_->textField, consoleInput_).x;
    if (textWidth > field.width) field.width = textWidth + 10.0f;
    gui.SetNextControlName(INPUT_FIELD_NAME);
    consoleInput_ = gui.TextField(field, consoleInput_, skin_->textField);
    // After the code has replaced the input, the focused editor must be given the new text and
    // caret. The flag is cleared at once so that later passes leave the user's caret alone.
    if (moveCursorToEnd_) {
        gui.SetFocusedEditorText(consoleInput_);
        gui.MoveFocusedCaretToEnd();
        moveCursorToEnd_ = false;
    }
    return field;
}

void ConsoleGui::DrawClassicSuggestions(IGui& gui, Vec2 anchor) {
    if (consoleInput_.empty()) return;
    const auto entries = m_backend.commandsTrie().GetByPrefix(consoleInput_);
    const int n = static_cast<int>(std::distance(entries.begin(), entries.end()));
    if (currentSuggestionIndex_ > n - 1) currentSuggestionIndex_ = 0;
    int i = 0;
    for (const auto& entry : entries) {
        const std::string& name = entry.Key;
        // The typed part is greyed and the rest follows in the normal colour. This needs names at
        // least as long as the input, since substr throws when the start lies beyond the end.
        const std::string shown = greycolorstr_ + consoleInput_ + "</color>" + name.substr(consoleInput_.size());
        const Vec2 size = gui.CalcSize(*suggestionStyle_, shown);
        const Rect row{anchor.x, anchor.y + static_cast<float>(i) * size.y, size.x, size.y};
        const bool selected = currentSuggestionIndex_ == i;
        if (selected) {
            currentSuggestion_ = name;
            gui.Label(row, name, *suggestionActiveStyle_);
        } else {
            gui.Label(row, shown, *suggestionStyle_);
        }
        const auto* command = m_backend.masterDictionary().Find(name);
        if (command && !(*command)->description().empty()) {
            const std::string& description = (*command)->description();
            // Descriptions of unselected rows are drawn half transparent. The colour is put back
            // afterwards because it would otherwise tint the rows that follow.
            if (!selected) gui.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
            const Vec2 d = gui.CalcSize(*suggestionStyle_, description);
            gui.Label({row.x + row.width + 5.0f, row.y, d.x, d.y}, description, *suggestionStyle_);
            if (!selected) gui.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        }
        ++i;
    }
}

void ConsoleGui::DrawTouchSuggestions(IGui& gui, Vec2 anchor, float panelBottom) {
    const Vec2 screen = ScreenSize();
    // Handled before the input is copied, so a press already gives the rows for the empty input in
    // this pass.
    if (gui.Button({screen.x - 100.0f, panelBottom + 5.0f, 90.0f, 50.0f}, "DEL", skin_->button)) consoleInput_.clear();

    const std::string input = consoleInput_;  // the rows below are built for this input
    const std::size_t k = SplitDots(input).size();
    const auto entries = m_backend.commandsTrie().GetByPrefix(input);
    const int n = static_cast<int>(std::distance(entries.begin(), entries.end()));
    if (currentSuggestionIndex_ > n - 1) currentSuggestionIndex_ = 0;

    std::vector<std::string> drawn;
    for (const auto& entry : entries) {
        const std::string& name = entry.Key;
        // A match of the same length as the input is the input itself, so it offers to run the
        // line and ends the list.
        if (name.size() == input.size()) {
            const float side = gui.CalcSize(*suggestionStyle_, "ENTER").x;
            if (gui.Button({anchor.x, anchor.y + 20.0f, side, side}, "ENTER", skin_->button) && !input.empty())
                ExecuteInput(input);
            return;
        }
        const std::vector<std::string> pieces = SplitDots(name);
        // k counts the segments typed so far, the unfinished one included. For "con" it is 1 and
        // "console.size" gives "console."; for "console.s" it is 2 and gives "size". A match has
        // at least as many dots as the input, so the index is in range.
        std::string label = pieces[k - 1];
        if (pieces.size() > k) label.push_back('.');
        // Names in one group share a label: for "con", "console.size" and "console.clr" make a
        // single "console." row.
        if (std::find(drawn.begin(), drawn.end(), label) != drawn.end()) continue;

        const Vec2 size = gui.CalcSize(*suggestionStyle_, label);
        const float h = size.y;
        const int r = static_cast<int>(drawn.size());
        const Rect row{anchor.x, anchor.y + static_cast<float>(r) * h * 1.3f, size.x, h * 1.3f};
        // The first row is the default, so Tab can complete without a selection.
        if (r == 0) currentSuggestion_ = label;
        if (currentSuggestionIndex_ == r) {
            currentSuggestion_ = label;
            gui.Label(row, label, *suggestionActiveStyle_);
        } else if (gui.Button(row, label, *suggestionStyle_)) {
            currentSuggestion_ = label;
            AutoComplete2();
            return;  // the rows of the old input are stale now
        }
        drawn.push_back(label);
    }
}

void ConsoleGui::ClassicComplete() {
    const backend::Tokens words = backend::ConsoleBackend::CComParameterSplit(consoleInput_);
    if (words.empty()) return;
    const auto* found = m_backend.masterDictionary().AutoCompleteLookupEntry(words[0]);
    if (!found) return;
    const std::string& name = found->first;
    const std::string& word = words[0];
    std::string cut = name;
    // The scan starts after the typed word, so each Tab advances one segment. If the lookup finds
    // "console.clr", "con" becomes "console." and then, with no further dot, the full name.
    for (std::size_t i = std::max<std::size_t>(word.size(), 1); i < name.size(); ++i) {
        if (name[i] == '.') {
            cut = name.substr(0, i + 1);
            break;
        }
    }
    // A shorter cut that ends in a dot is ignored, so a line with more words is not reduced to a
    // group name: "console trace me" stays as it is.
    if (cut.size() >= consoleInput_.size()) consoleInput_ = cut;
    else if (cut.empty() || cut.back() != '.') consoleInput_ = cut;
}

// Replaces only the last segment: "console.f" with "fontSize" becomes "console.fontSize", while
// undotted input is replaced whole. The suggestion is dropped afterwards because it belonged to
// the old input.
void ConsoleGui::AutoComplete2() {
    const std::string suggestion = currentSuggestion_.value_or("");
    if (SplitDots(consoleInput_).size() < 2) {
        consoleInput_ = suggestion;
    } else {
        consoleInput_ = backend::internal::TrimEnd(consoleInput_.substr(0, consoleInput_.rfind('.')));
        consoleInput_ += "." + suggestion;
    }
    currentSuggestion_.reset();
    moveCursorToEnd_ = true;
}

// Linear and not clamped: mapping 0..10 to 0..100 turns 5 into 50 and 15 into 150. An empty source
// range returns from2 instead of dividing by zero.
float ConsoleGui::Remap(float value, float from1, float to1, float from2, float to2) {
    if (to1 == from1) return from2;
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

// Gives a point, as a rectangle of zero size, just below the end of the typed text. The offsets
// repeat those of DrawInputField and must change with them. Without a current GUI the text cannot
// be measured, and a default Rect is returned.
Rect ConsoleGui::CaretPosition() {
    IGui* gui = Gui::current();
    if (!gui) return {};
    const float panelBottom = rectConsole_.y + rectConsole_.height;
    const Vec2 size = gui->CalcSize(skin_->textField, consoleInput_);
    return {5.0f + size.x, panelBottom + 5.0f + size.y + 5.0f, 0.0f, 0.0f};
}

// Padding comes off both sides, so a 100 by 50 rectangle with padding 10 becomes 80 by 30. Padding
// above half a side gives a negative size.
Rect ConsoleGui::RectWithPadding(const Rect& rect, float padding) {
    return {rect.x + padding, rect.y + padding, rect.width - 2.0f * padding, rect.height - 2.0f * padding};
}

}  // namespace developer_console::gui
