#pragma once
// The console window: a panel that slides down from the top edge when the toggle key is
// pressed, shows the output rows (newest at the bottom, repeats counted on one row), and an
// input line with suggestions of registered names below it: a classic list with Tab
// completion, or touch mode with one button per next segment of a dotted name, "ENTER" once
// the input is a whole name and "DEL" to clear it.
//
// Driven by the Console component: Update once per frame (before the frame's GUI passes),
// OnGUI once per GUI pass, drawing through platform::gui::Gui::current().

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "developer_console/console_backend.h"
#include "developer_console/console_options.h"
#include "developer_console/multicast.h"
#include "platform/gui/gui.h"

namespace developer_console::gui {

using platform::gui::GuiStyle;
using platform::gui::IGui;
using platform::gui::Rect;
using platform::gui::Vec2;

class ConsoleGui {
public:
    using Options = ConsoleOptions;

    struct MsgData {
        std::string msg;
        std::int32_t count = 0;  // times the same text was written again right after it
        bool operator==(const MsgData&) const = default;
    };

    static constexpr const char* INPUT_FIELD_NAME = "ifield";
    static constexpr const char* kSizePreferenceKey = "tulvoconsole.size";
    // Font sizes are kept in this range whatever is typed.
    static constexpr int kMinFontSize = 4;
    static constexpr int kMaxFontSize = 256;
    // A slide shorter than this is no slide: the panel jumps.
    static constexpr float kTweenThreshold = 0.01f;

    // Raised on every toggle: true when the window opens, false when it closes.
    static Multicast<bool>& OnStateChanged();

    ConsoleGui(backend::ConsoleBackend& backend, const Options& options);
    ~ConsoleGui();
    ConsoleGui(const ConsoleGui&) = delete;
    ConsoleGui& operator=(const ConsoleGui&) = delete;

    // Frame step: toggle and slide.
    void Update(float deltaTime);
    // GUI step: drawing and key handling (nothing without a current GUI).
    void OnGUI();

    void SetSize(std::int32_t size);
    void SetFontSize(std::int32_t size);
    void SetCommandButonScale(float scale);
    void Clear(const backend::Tokens& tokens);
    void OnWriteLine(const std::string& text);

    float ConsoleHeight() const;
    float ClosedPosition() const { return -(ConsoleHeight() + 20.0f); }

    // Not used by the console itself; kept for code that drives the window.
    void ScrollToBottom();
    void DrawConsole();
    void HandleInput(const std::string& text);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    Rect CaretPosition();
    static Rect RectWithPadding(const Rect& rect, float padding);

    // --- state, for tools and tests ---
    bool consoleShown() const { return m_consoleShown; }
    bool drawConsole() const { return m_drawConsole; }
    bool consoleWasOpened() const { return m_consoleWasOpened; }
    std::int32_t consoleSize() const { return m_consoleSize; }
    const Rect& rectConsole() const { return m_rectConsole; }
    float currentPosition() const { return m_consoleCurrentPosition; }
    float targetPosition() const { return m_consoleTargetPosition; }
    float lerpTime() const { return m_lerpTime; }
    Vec2 scrollPosition() const { return m_consoleScrollPosition; }
    int currentSuggestionIndex() const { return m_currentSuggestionIndex; }
    const std::optional<std::string>& currentSuggestion() const { return m_currentSuggestion; }
    int currentCommandHistoryIndex() const { return m_currentCommandHistoryIndex; }
    const std::string& consoleInput() const { return m_consoleInput; }
    void SetConsoleInput(std::string text) { m_consoleInput = std::move(text); }
    const std::deque<MsgData>& msgHistory() const { return m_msgHistory; }
    const GuiStyle& suggestionStyle() const { return *m_suggestionStyle; }
    const GuiStyle& suggestionActiveStyle() const { return *m_suggestionActiveStyle; }
    const std::shared_ptr<platform::gui::GuiSkin>& skin() const { return m_skin; }
    const Options& options() const { return m_options; }

private:
    Vec2 ScreenSize() const;
    static std::string RowText(const MsgData& row);
    float ContentHeight(IGui& gui);
    void DrawHistory(IGui& gui);
    void ControlInputField(IGui& gui);
    void RecallHistory();
    Rect DrawInputField(IGui& gui);
    void DrawClassicSuggestions(IGui& gui, Vec2 anchor);
    void DrawTouchSuggestions(IGui& gui, Vec2 anchor, float panelBottom);
    void ClassicComplete();
    void AutoComplete2();
    void ExecuteInput(const std::string& line);
    GuiStyle* TakeStyle(const char* name, std::unique_ptr<GuiStyle>& fallback);

    Options m_options;
    std::shared_ptr<platform::gui::GuiSkin> m_skin;
    backend::ConsoleBackend& m_backend;
    bool m_consoleShown = false;
    bool m_drawConsole = false;
    bool m_consoleWasOpened = false;
    bool m_inputToggleConsole = false;
    bool m_guiToggleConsole = false;
    bool m_moveCursorToEnd = false;
    std::int32_t m_consoleSize = 1;
    float m_lerpTime = 0.0f;
    Rect m_rectConsole;
    float m_consoleTargetPosition = 0.0f;
    float m_consoleCurrentPosition = 0.0f;
    Vec2 m_consoleScrollPosition;
    int m_currentSuggestionIndex = -1;
    std::optional<std::string> m_currentSuggestion;
    int m_currentCommandHistoryIndex = -1;
    std::string m_consoleInput;
    GuiStyle* m_suggestionStyle = nullptr;
    GuiStyle* m_suggestionActiveStyle = nullptr;
    std::unique_ptr<GuiStyle> m_fallbackSuggestion;
    std::unique_ptr<GuiStyle> m_fallbackSuggestionActive;
    platform::gui::Texture m_imgBox;
    std::string m_greycolorstr;
    std::deque<MsgData> m_msgHistory;
    Multicast<const std::string&>::Id m_writeLineHandler = 0;
    mutable Vec2 m_lastScreen;
};

}  // namespace developer_console::gui
