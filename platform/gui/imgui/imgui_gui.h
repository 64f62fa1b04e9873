#pragma once
// The desktop GUI: Dear ImGui with its SDL2 and OpenGL 3 back ends behind IGui.
//
// Integration (desktop host), with the window's GL context current:
//   platform::gui::ImGuiGui gui(window, glContext);     // throws std::runtime_error
//   platform::gui::Gui::SetCurrent(&gui);
//   every frame:
//     SDL_Event e;
//     while (SDL_PollEvent(&e)) { gui.ProcessEvent(e); sdlInput->HandleEvent(e); ... }
//     gui.BeginFrame(deltaTime);                     // optional: the frame's time step
//     ... the scene's frame ...
//     gui.RunGui([&] { scene.RunGUI(); });           // the GUI passes of this frame
//     glClear(...); ...the game's drawing...; gui.Render();
//     SDL_GL_SwapWindow(window);
//   at the end: Gui::SetCurrent(nullptr) before the GUI goes away.
//
// How ImGui's model is fitted to IGui's:
//   - ImGui draws once per frame. RunGui first runs one pass per key press of the frame
//     (nothing is drawn in them) and then the main pass inside one ImGui frame.
//   - Key presses are ours: a press a pass consumed never reaches ImGui; printable keys,
//     Backspace, Delete, arrows, Home and End are applied by the focused text field in the
//     press's own pass (so typing followed by Return in one frame is seen in order), and
//     what is left (shortcuts such as Ctrl+V) goes to ImGui in the main pass. Enter and Tab
//     therefore never leave or cycle an ImGui text field by themselves; Escape is not passed
//     to a focused field (ImGui would revert its text).
//   - Focus is by control name; a field given the focus is activated from the next frame on
//     and keeps it until ClearFocus or another field takes it (a click on a button or on
//     empty space does not take it away). Text set from outside (or by SetFocusedEditorText)
//     is pushed into ImGui's editor.
//   - Fonts are built once at fixed sizes (Latin and Cyrillic glyphs); a style's font size
//     draws with the nearest larger built font scaled to the size.
//   - Only one ImGuiGui may exist at a time (ImGui keeps one global context here).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/gui_base.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;

namespace platform::gui {

class ImGuiGui : public GuiBase {
public:
    struct Config {
        // A font with Cyrillic glyphs (fonts-dejavu-core); ImGui's own font when it cannot
        // be read (Latin only; a warning goes to the engine log).
        std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::vector<float> fontSizes = {16, 24, 36, 54, 80};
        std::string glslVersion = "#version 330 core";
    };

    ImGuiGui(SDL_Window* window, void* glContext);
    ImGuiGui(SDL_Window* window, void* glContext, Config config);
    ~ImGuiGui() override;
    ImGuiGui(const ImGuiGui&) = delete;
    ImGuiGui& operator=(const ImGuiGui&) = delete;

    // Every SDL event of the frame, in order. Returns true when the event was keyboard or
    // text input (queued for the GUI passes) or taken by ImGui (mouse over a control).
    bool ProcessEvent(const SDL_Event& event);
    // The frame's time step for ImGui (its own clock when not called).
    void BeginFrame(float deltaTime) { pendingDelta_ = deltaTime; }
    // Draws the last main pass into the bound framebuffer.
    void Render();

    Vec2 screenSize() const override;

    void Label(const Rect& rect, std::string_view text, const GuiStyle& style) override;
    bool Button(const Rect& rect, std::string_view text, const GuiStyle& style) override;
    void DrawTexture(const Rect& rect, const Texture& texture) override;
    std::string TextField(const Rect& rect, const std::string& text, const GuiStyle& style) override;
    void SetFocusedEditorText(const std::string& text) override;
    void MoveFocusedCaretToEnd() override;

protected:
    float MeasureText(std::string_view plain, float fontSize) override;
    float LineHeight(float fontSize) override { return fontSize; }
    void BeginMainPass(const std::vector<KeyPress>& unusedKeys) override;
    void EndMainPass() override;
    Vec2 ScrollInput(const Rect& screenRect) override;
    void OnScrollViewBegin(const Rect& screenRect, const Rect& clip, Vec2 scroll, const Rect& content) override;
    void OnScrollViewEnd() override;

private:
    struct FieldSync {
        bool push = false;      // write our editor state into ImGui's
        std::string imguiText;  // the text ImGui's editor held after the last frame
    };
    ImFont* PickFont(float size) const;
    void DrawBackground(const Rect& screen, const GuiStyle& style, const Color& fill);
    void DrawText(const Rect& screen, std::string_view text, const GuiStyle& style);
    std::uintptr_t TextureId(const Texture& texture);
    void ReleaseUnusedTextures();

    SDL_Window* window_;
    Config config_;
    std::vector<std::pair<float, ImFont*>> fonts_;  // by size, ascending
    float pendingDelta_ = 0.0f;
    bool frameOpen_ = false;
    bool frameRendered_ = false;
    int controlCounter_ = 0;
    std::map<std::string, FieldSync> fieldSync_;
    // Keys handed to ImGui: released in the next main pass when their release came.
    std::vector<int> releaseNext_;
    std::vector<int> heldKeys_;
    std::optional<Vec2> lastMouse_;
    struct Upload {
        std::weak_ptr<const Image> image;
        unsigned int glTexture = 0;
    };
    std::map<const Image*, Upload> textures_;
};

}  // namespace platform::gui
