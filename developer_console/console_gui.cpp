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

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

int ClampFont(double size) {
    if (std::isnan(size)) return ConsoleGui::kMinFontSize;
    return static_cast<int>(std::clamp(std::trunc(size), static_cast<double>(ConsoleGui::kMinFontSize),
                                       static_cast<double>(ConsoleGui::kMaxFontSize)));
}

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

Multicast<bool>& ConsoleGui::OnStateChanged() {
    static Multicast<bool> event;
    return event;
}

GuiStyle* ConsoleGui::TakeStyle(const char* name, std::unique_ptr<GuiStyle>& fallback) {
    if (GuiStyle* style = m_skin->FindStyle(name)) return style;
    // A skin without the style still works: a copy of its label style stands in.
    fallback = std::make_unique<GuiStyle>(m_skin->label);
    fallback->name = name;
    return fallback.get();
}

ConsoleGui::ConsoleGui(backend::ConsoleBackend& backend, const Options& options)
    : m_options(options), m_backend(backend) {
    m_skin = options.skin ? options.skin : MakeDefaultConsoleSkin();
    m_options.skin = m_skin;
    m_greycolorstr = ConsoleUtility::ToHex(options.colors.suggestionGreyed);

    m_suggestionStyle = TakeStyle("suggestion", m_fallbackSuggestion);
    m_suggestionActiveStyle = TakeStyle("suggestionActive", m_fallbackSuggestionActive);
    if (const GuiStyle* box = m_skin->FindStyle("img_box")) m_imgBox = box->background;

    m_writeLineHandler = m_backend.OnWriteLine.Add([this](const std::string& text) { OnWriteLine(text); });

    SetSize(platform::prefs::PlayerPrefs::GetInt(kSizePreferenceKey, 0));
    m_consoleCurrentPosition = ClosedPosition();
    m_consoleTargetPosition = ClosedPosition();
    SetFontSize(30);

    m_backend.RegisterVariable<std::int32_t>([this](std::int32_t v) { SetFontSize(v); }, this, "console.fontSize", "");
    m_backend.RegisterVariable<float>([this](float v) { SetCommandButonScale(v); }, this, "console.btnScale", "");
    m_backend.RegisterVariable<std::int32_t>([this](std::int32_t v) { SetSize(v); }, this, "console.size", "Only 1,2,3");
    m_backend.RegisterCommand("console.clr", this, [this](const backend::Tokens& t) { Clear(t); }, "");
}

ConsoleGui::~ConsoleGui() {
    m_backend.OnWriteLine.Remove(m_writeLineHandler);
    // The backend may outlive the window: take the window's names back.
    auto quietly = [](auto&& fn) {
        try {
            fn();
        } catch (const std::exception&) {
        }
    };
    quietly([&] { m_backend.UnregisterVariable<std::int32_t>("console.fontSize", this); });
    quietly([&] { m_backend.UnregisterVariable<float>("console.btnScale", this); });
    quietly([&] { m_backend.UnregisterVariable<std::int32_t>("console.size", this); });
    quietly([&] { m_backend.RemoveCommandIfExists("console.clr", this); });
}

Vec2 ConsoleGui::ScreenSize() const {
    if (IGui* gui = Gui::current()) m_lastScreen = gui->screenSize();
    else
        m_lastScreen = {static_cast<float>(platform::app::Application::screenWidth()),
                        static_cast<float>(platform::app::Application::screenHeight())};
    return m_lastScreen;
}

float ConsoleGui::ConsoleHeight() const {
    const float h = ScreenSize().y;
    switch (m_consoleSize) {
        case 2: return h * 0.5f;
        case 3: return h * 0.25f + h * 0.5f;
        default: return h / 3.0f;
    }
}

void ConsoleGui::SetSize(std::int32_t size) {
    m_consoleSize = std::clamp<std::int32_t>(size, 1, 3);
    platform::prefs::PlayerPrefs::SetInt(kSizePreferenceKey, size);
}

void ConsoleGui::SetFontSize(std::int32_t size) {
    const double n = static_cast<double>(size);
    m_suggestionStyle->fontSize = ClampFont(n + 5.0);
    m_suggestionActiveStyle->fontSize = ClampFont(n + 5.0);
    m_skin->label.fontSize = ClampFont(n);
    m_skin->button.fontSize = ClampFont(n);
    m_skin->textField.fontSize = ClampFont(n * 1.4);
}

void ConsoleGui::SetCommandButonScale(float scale) {
    if (std::isnan(scale)) return;
    const int current = m_skin->FontSizeOf(*m_suggestionStyle);
    m_suggestionStyle->fontSize = ClampFont(static_cast<double>(current) * static_cast<double>(scale));
}

void ConsoleGui::Clear(const backend::Tokens&) { m_msgHistory.clear(); }

void ConsoleGui::OnWriteLine(const std::string& text) {
    if (!m_msgHistory.empty() && m_msgHistory.back().msg == text) {
        if (m_msgHistory.back().count < INT32_MAX) ++m_msgHistory.back().count;
    } else {
        m_msgHistory.push_back({text, 0});
    }
    const std::size_t cap = static_cast<std::size_t>(std::max<std::int32_t>(1, m_options.MaxConsoleLines));
    while (m_msgHistory.size() > cap) m_msgHistory.pop_front();
    ScrollToBottom();
}

void ConsoleGui::ScrollToBottom() {
    if (IGui* gui = Gui::current()) m_consoleScrollPosition = {0.0f, ContentHeight(*gui)};
    else
        m_consoleScrollPosition = {0.0f, FLT_MAX};  // clamped by the next scroll view
}

std::string ConsoleGui::RowText(const MsgData& row) {
    if (row.count > 0) return row.msg + "   x" + std::to_string(row.count);
    return row.msg;
}

float ConsoleGui::ContentHeight(IGui& gui) {
    const float width = ScreenSize().x;
    float height = 0.0f;
    for (const MsgData& row : m_msgHistory) height += gui.CalcHeight(m_skin->label, RowText(row), width);
    return height;
}

void ConsoleGui::Update(float deltaTime) {
    const Vec2 screen = ScreenSize();
    m_rectConsole = {0.0f, 0.0f, screen.x, ConsoleHeight()};
    m_consoleWasOpened = false;
    m_inputToggleConsole = platform::input::Input::GetKeyDown(m_options.ConsoleKey);

    if (m_inputToggleConsole || m_guiToggleConsole) {
        m_inputToggleConsole = false;
        m_guiToggleConsole = false;
        if (m_consoleShown) {
            m_lerpTime = 0.0f;
            m_consoleShown = false;
            m_consoleTargetPosition = ClosedPosition();
            OnStateChanged()(false);
        } else {
            m_consoleTargetPosition = 0.0f;
            OnStateChanged()(true);
            m_consoleShown = true;
            m_lerpTime = 0.0f;
            m_consoleInput.clear();
            m_consoleWasOpened = true;
            ScrollToBottom();
        }
    }

    const float tween = m_options.TweenTime;
    if (!(tween > kTweenThreshold)) {
        // No time to slide (or no sane time at all): the panel jumps to its target.
        m_lerpTime = std::isfinite(tween) ? std::max(tween, 0.0f) : 0.0f;
        m_consoleCurrentPosition = m_consoleTargetPosition;
        m_rectConsole.y = m_consoleCurrentPosition;
        m_drawConsole = !Approximately(m_consoleCurrentPosition, ClosedPosition());
    } else if (m_lerpTime < tween - kTweenThreshold) {
        const float dt = std::isfinite(deltaTime) ? deltaTime : 0.0f;
        m_lerpTime = std::clamp(m_lerpTime + dt, 0.0f, tween);
        m_consoleCurrentPosition = Lerp(m_consoleCurrentPosition, m_consoleTargetPosition, m_lerpTime / tween);
        m_rectConsole.y = m_consoleCurrentPosition;
        m_drawConsole = !Approximately(m_consoleCurrentPosition, ClosedPosition());
    }
}

void ConsoleGui::OnGUI() {
    IGui* gui = Gui::current();
    if (!gui || !m_drawConsole) return;
    gui->SetSkin(m_skin);
    if (m_consoleShown) {
        DrawHistory(*gui);
        ControlInputField(*gui);
    }
}

void ConsoleGui::DrawConsole() {
    IGui* gui = Gui::current();
    if (gui && m_consoleShown) DrawHistory(*gui);
}

void ConsoleGui::DrawHistory(IGui& gui) {
    const float screenWidth = ScreenSize().x;
    const GuiStyle& label = m_skin->label;
    const float content = ContentHeight(gui);
    const Rect view{m_rectConsole.x, m_rectConsole.y, m_rectConsole.width - 10.0f, content};
    m_consoleScrollPosition = gui.BeginScrollView(m_rectConsole, m_consoleScrollPosition, view);
    float y = std::max(m_rectConsole.height, content);
    for (auto it = m_msgHistory.rbegin(); it != m_msgHistory.rend(); ++it) {
        const std::string text = RowText(*it);
        const float h = gui.CalcHeight(label, text, screenWidth);
        y -= h;
        gui.DrawTexture({0.0f, y, screenWidth, h}, m_imgBox);
        gui.Label({0.0f, y, m_rectConsole.width - 10.0f, h}, text, label);
    }
    gui.EndScrollView();
}

void ConsoleGui::ExecuteInput(const std::string& line) {
    m_backend.ExecuteLine(line);
    m_consoleInput.clear();
    ScrollToBottom();
}

void ConsoleGui::HandleInput(const std::string& text) { ExecuteInput(text); }

void ConsoleGui::RecallHistory() {
    const int n = static_cast<int>(m_backend.commandHistory().size());
    m_currentCommandHistoryIndex = std::clamp(m_currentCommandHistoryIndex, -1, n - 1);
    if (n > 0 && m_currentCommandHistoryIndex != -1)
        m_consoleInput = m_backend.commandHistory()[static_cast<std::size_t>(n - 1 - m_currentCommandHistoryIndex)];
}

void ConsoleGui::ControlInputField(IGui& gui) {
    GuiEvent& e = gui.currentEvent();
    if (!m_consoleWasOpened && e.type == platform::gui::EventType::KeyDown && e.keyCode == m_options.ConsoleKey) {
        gui.ClearFocus();
        m_guiToggleConsole = true;
        e.Use();
        return;
    }

    if (e.type == platform::gui::EventType::KeyDown && gui.NameOfFocusedControl() == INPUT_FIELD_NAME) {
        switch (e.keyCode) {
            case KeyCode::Return:
            case KeyCode::KeypadEnter:
                e.Use();
                if (m_currentSuggestionIndex == -1) {
                    if (!m_consoleInput.empty()) ExecuteInput(m_consoleInput);
                } else {
                    const std::string suggestion = m_currentSuggestion.value_or("");
                    if (!suggestion.empty()) ExecuteInput(suggestion);
                    m_currentSuggestion.reset();
                    m_currentSuggestionIndex = -1;
                }
                break;
            case KeyCode::Tab:
                e.Use();
                if (m_options.classicRegim) {
                    if (m_currentSuggestionIndex == -1) ClassicComplete();
                    else m_consoleInput = m_currentSuggestion.value_or("");
                } else {
                    AutoComplete2();
                }
                m_moveCursorToEnd = true;
                break;
            case KeyCode::DownArrow:
                e.Use();
                if (m_currentCommandHistoryIndex == -1) {
                    ++m_currentSuggestionIndex;
                } else {
                    --m_currentCommandHistoryIndex;
                    RecallHistory();
                    m_moveCursorToEnd = true;
                }
                break;
            case KeyCode::UpArrow:
                e.Use();
                if (m_currentSuggestionIndex != -1) {
                    --m_currentSuggestionIndex;
                    m_currentCommandHistoryIndex = -1;
                } else {
                    ++m_currentCommandHistoryIndex;
                    RecallHistory();
                    m_moveCursorToEnd = true;
                }
                break;
            default:
                m_currentCommandHistoryIndex = -1;
                m_currentSuggestionIndex = -1;
                break;
        }
    }

    const Rect field = DrawInputField(gui);
    const Vec2 anchor{field.x, field.y + gui.CalcSize(m_skin->textField, m_consoleInput).y + 5.0f};
    if (m_options.classicRegim) DrawClassicSuggestions(gui, anchor);
    else DrawTouchSuggestions(gui, anchor, m_rectConsole.y + m_rectConsole.height);

    if (m_consoleWasOpened) gui.FocusControl(INPUT_FIELD_NAME);
}

Rect ConsoleGui::DrawInputField(IGui& gui) {
    const Vec2 screen = ScreenSize();
    const float panelBottom = m_rectConsole.y + m_rectConsole.height;
    Rect field{5.0f, panelBottom + 5.0f, screen.x - 110.0f, 50.0f};
    const float textWidth = gui.CalcSize(m_skin->textField, m_consoleInput).x;
    if (textWidth > field.width) field.width = textWidth + 10.0f;
    gui.SetNextControlName(INPUT_FIELD_NAME);
    m_consoleInput = gui.TextField(field, m_consoleInput, m_skin->textField);
    if (m_moveCursorToEnd) {
        gui.SetFocusedEditorText(m_consoleInput);
        gui.MoveFocusedCaretToEnd();
        m_moveCursorToEnd = false;
    }
    return field;
}

void ConsoleGui::DrawClassicSuggestions(IGui& gui, Vec2 anchor) {
    if (m_consoleInput.empty()) return;
    const auto entries = m_backend.commandsTrie().GetByPrefix(m_consoleInput);
    const int n = static_cast<int>(std::distance(entries.begin(), entries.end()));
    if (m_currentSuggestionIndex > n - 1) m_currentSuggestionIndex = 0;
    int i = 0;
    for (const auto& entry : entries) {
        const std::string& name = entry.Key;
        const std::string shown = m_greycolorstr + m_consoleInput + "</color>" + name.substr(m_consoleInput.size());
        const Vec2 size = gui.CalcSize(*m_suggestionStyle, shown);
        const Rect row{anchor.x, anchor.y + static_cast<float>(i) * size.y, size.x, size.y};
        const bool selected = m_currentSuggestionIndex == i;
        if (selected) {
            m_currentSuggestion = name;
            gui.Label(row, name, *m_suggestionActiveStyle);
        } else {
            gui.Label(row, shown, *m_suggestionStyle);
        }
        const auto* command = m_backend.masterDictionary().Find(name);
        if (command && !(*command)->description().empty()) {
            const std::string& description = (*command)->description();
            if (!selected) gui.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
            const Vec2 d = gui.CalcSize(*m_suggestionStyle, description);
            gui.Label({row.x + row.width + 5.0f, row.y, d.x, d.y}, description, *m_suggestionStyle);
            if (!selected) gui.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        }
        ++i;
    }
}

void ConsoleGui::DrawTouchSuggestions(IGui& gui, Vec2 anchor, float panelBottom) {
    const Vec2 screen = ScreenSize();
    if (gui.Button({screen.x - 100.0f, panelBottom + 5.0f, 90.0f, 50.0f}, "DEL", m_skin->button)) m_consoleInput.clear();

    const std::string input = m_consoleInput;  // the rows below are built for this input
    const std::size_t k = SplitDots(input).size();
    const auto entries = m_backend.commandsTrie().GetByPrefix(input);
    const int n = static_cast<int>(std::distance(entries.begin(), entries.end()));
    if (m_currentSuggestionIndex > n - 1) m_currentSuggestionIndex = 0;

    std::vector<std::string> drawn;
    for (const auto& entry : entries) {
        const std::string& name = entry.Key;
        if (name.size() == input.size()) {
            const float side = gui.CalcSize(*m_suggestionStyle, "ENTER").x;
            if (gui.Button({anchor.x, anchor.y + 20.0f, side, side}, "ENTER", m_skin->button) && !input.empty())
                ExecuteInput(input);
            return;
        }
        const std::vector<std::string> pieces = SplitDots(name);
        std::string label = pieces[k - 1];
        if (pieces.size() > k) label.push_back('.');
        if (std::find(drawn.begin(), drawn.end(), label) != drawn.end()) continue;

        const Vec2 size = gui.CalcSize(*m_suggestionStyle, label);
        const float h = size.y;
        const int r = static_cast<int>(drawn.size());
        const Rect row{anchor.x, anchor.y + static_cast<float>(r) * h * 1.3f, size.x, h * 1.3f};
        if (r == 0) m_currentSuggestion = label;
        if (m_currentSuggestionIndex == r) {
            m_currentSuggestion = label;
            gui.Label(row, label, *m_suggestionActiveStyle);
        } else if (gui.Button(row, label, *m_suggestionStyle)) {
            m_currentSuggestion = label;
            AutoComplete2();
            return;  // the rows of the old input are stale now
        }
        drawn.push_back(label);
    }
}

void ConsoleGui::ClassicComplete() {
    const backend::Tokens words = backend::ConsoleBackend::CComParameterSplit(m_consoleInput);
    if (words.empty()) return;
    const auto* found = m_backend.masterDictionary().AutoCompleteLookupEntry(words[0]);
    if (!found) return;
    const std::string& name = found->first;
    const std::string& word = words[0];
    std::string cut = name;
    for (std::size_t i = std::max<std::size_t>(word.size(), 1); i < name.size(); ++i) {
        if (name[i] == '.') {
            cut = name.substr(0, i + 1);
            break;
        }
    }
    if (cut.size() >= m_consoleInput.size()) m_consoleInput = cut;
    else if (cut.empty() || cut.back() != '.') m_consoleInput = cut;
}

void ConsoleGui::AutoComplete2() {
    const std::string suggestion = m_currentSuggestion.value_or("");
    if (SplitDots(m_consoleInput).size() < 2) {
        m_consoleInput = suggestion;
    } else {
        m_consoleInput = backend::internal::TrimEnd(m_consoleInput.substr(0, m_consoleInput.rfind('.')));
        m_consoleInput += "." + suggestion;
    }
    m_currentSuggestion.reset();
    m_moveCursorToEnd = true;
}

float ConsoleGui::Remap(float value, float from1, float to1, float from2, float to2) {
    if (to1 == from1) return from2;
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

Rect ConsoleGui::CaretPosition() {
    IGui* gui = Gui::current();
    if (!gui) return {};
    const float panelBottom = m_rectConsole.y + m_rectConsole.height;
    const Vec2 size = gui->CalcSize(m_skin->textField, m_consoleInput);
    return {5.0f + size.x, panelBottom + 5.0f + size.y + 5.0f, 0.0f, 0.0f};
}

Rect ConsoleGui::RectWithPadding(const Rect& rect, float padding) {
    return {rect.x + padding, rect.y + padding, rect.width - 2.0f * padding, rect.height - 2.0f * padding};
}

}  // namespace developer_console::gui
