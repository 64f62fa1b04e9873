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
    bool drawConsole() const { return drawConsole_; }
    bool consoleWasOpened() const { return consoleWasOpened_; }
    std::int32_t consoleSize() const { return consoleSize_; }
    const Rect& rectConsole() const { return rectConsole_; }
    float currentPosition() const { return consoleCurrentPosition_; }
    float targetPosition() const { return consoleTargetPosition_; }
    float lerpTime() const { return m_lerpTime; }
    Vec2 scrollPosition() const { return consoleScrollPosition_; }
    int currentSuggestionIndex() const { return currentSuggestionIndex_; }
    const std::optional<std::string>& currentSuggestion() const { return currentSuggestion_; }
    int currentCommandHistoryIndex() const { return currentCommandHistoryIndex_; }
    const std::string& consoleInput() const { return consoleInput_; }
    void SetConsoleInput(std::string text) { consoleInput_ = std::move(text); }
    const KeptRing<MsgData>& msgHistory() const { return msgHistory_; }
    const GuiStyle& suggestionStyle() const { return *suggestionStyle_; }
    const GuiStyle& suggestionActiveStyle() const { return *suggestionActiveStyle_; }
    const std::shared_ptr<platform::gui::GuiSkin>& skin() const { return skin_; }
    const Options& options() const { return m_options; }

private:
    Vec2 ScreenSize() const;
    // The row as shown; a repeated row is composed in a kept buffer, valid until the next call.
    const std::string& RowText(const MsgData& row);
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
    std::shared_ptr<platform::gui::GuiSkin> skin_;
    backend::ConsoleBackend& m_backend;
    bool m_consoleShown = false;
    bool drawConsole_ = false;
    bool consoleWasOpened_ = false;
    bool inputToggleConsole_ = false;
    bool guiToggleConsole_ = false;
    bool moveCursorToEnd_ = false;
    std::int32_t consoleSize_ = 1;
    float m_lerpTime = 0.0f;
    Rect rectConsole_;
    float consoleTargetPosition_ = 0.0f;
    float consoleCurrentPosition_ = 0.0f;
    Vec2 consoleScrollPosition_;
    int currentSuggestionIndex_ = -1;
    std::optional<std::string> currentSuggestion_;
    int currentCommandHistoryIndex_ = -1;
    std::string consoleInput_;
    GuiStyle* suggestionStyle_ = nullptr;
    GuiStyle* suggestionActiveStyle_ = nullptr;
    std::unique_ptr<GuiStyle> fallbackSuggestion_;
    std::unique_ptr<GuiStyle> fallbackSuggestionActive_;
    platform::gui::Texture imgBox_;
    std::string greycolorstr_;
    KeptRing<MsgData> msgHistory_;
    std::string rowText_;
    Multicast<const std::string&>::Id writeLineHandler_ = 0;
    mutable Vec2 lastScreen_;
};

}  // namespace developer_console::gui
