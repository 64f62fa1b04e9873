/*
 * Feeds SDL input to Dear ImGui and turns the GUI calls of a frame into draw data that OpenGL
 * shows later. ProcessEvent queues keys and text for the key passes and sends other events to the
 * SDL2 back end. BeginMainPass hands the unused keys to ImGui and opens one window over the whole
 * display, the controls draw into it, EndMainPass closes it and Render draws the result. Text
 * fields keep two editors in step, our EditState and ImGui's own, and FieldSync records when ours
 * must overwrite ImGui's. Textures are uploaded on first use, so drawing calls, EndMainPass and
 * destruction need the GL context current.
 */
#include "platform/gui/imgui/imgui_gui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "platform/input/sdl/sdl_source.h"
#include "platform/log/engine_log.h"

namespace platform::gui {

namespace {

ImU32 ToU32(const Color& c) {
    // std::clamp alone would let NaN through, so NaN becomes 0 first. A channel of 1.7 ends as 1
    // and -0.2 as 0.
    auto ch = [](float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(ch(c.r), ch(c.g), ch(c.b), ch(c.a)));
}

ImVec4 ToVec4(const Color& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Latin, Latin-1, Cyrillic and the common punctuation (dashes, quotes, ellipsis).
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

// Links one InputText call to its field. TextField sets push when our editor must win, and
// FieldCallback clears it once the text is written. If it is still set after the call, the
// callback did not run and the request stays for a later frame.
struct CallbackContext {
    TextEditState* state;
    bool push;
};

// Runs inside InputText while the field is active and copies one way per call: with push set, our
// text, caret and selection replace ImGui's; otherwise ImGui's caret and selection are read back.
// Edited text returns through TextField's buffer instead.
int FieldCallback(ImGuiInputTextCallbackData* data) {
    auto* ctx = static_cast<CallbackContext*>(data->UserData);
    TextEditState& st = *ctx->state;
    if (ctx->push) {
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, st.text.c_str(), st.text.c_str() + st.text.size());
        const int len = data->BufTextLen;
        const int caret = st.caret < 0 ? len : std::min(st.caret, len);
        data->CursorPos = caret;
        if (st.selectionStart >= 0 && st.selectionEnd >= 0) {
            data->SelectionStart = std::min(st.selectionStart, len);
            data->SelectionEnd = std::min(st.selectionEnd, len);
        } else {
            data->SelectionStart = data->SelectionEnd = caret;
        }
        ctx->push = false;
        return 0;
    }
    // Keep our editor in step with clicks, selections and ImGui's own editing.
    st.caret = data->CursorPos >= data->BufTextLen ? -1 : data->CursorPos;
    if (data->SelectionStart != data->SelectionEnd) {
        st.selectionStart = data->SelectionStart;
        st.selectionEnd = data->SelectionEnd;
    } else {
        st.selectionStart = st.selectionEnd = -1;
    }
    return 0;
}

}  // namespace

ImGuiGui::ImGuiGui(SDL_Window* window, void* glContext) : ImGuiGui(window, glContext, Config{}) {}

// Starts the context, the SDL2 back end, the OpenGL back end and then the fonts. A constructor
// that throws gets no destructor call, so each failure branch shuts down by hand what has already
// started, in reverse order.
ImGuiGui::ImGuiGui(SDL_Window* window, void* glContext, Config config) : window_(window), config_(std::move(config)) {
    if (!window_ || !glContext) throw std::runtime_error("ImGuiGui needs an SDL window with a GL context");
    if (ImGui::GetCurrentContext()) throw std::runtime_error("only one ImGuiGui may exist at a time");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().FrameRounding = 0.0f;
    ImGui::GetStyle().WindowPadding = ImVec2(0, 0);
    ImGui::GetStyle().WindowBorderSize = 0.0f;

    if (!ImGui_ImplSDL2_InitForOpenGL(window_, glContext)) {
        ImGui::DestroyContext();
        throw std::runtime_error("ImGui: the SDL2 back end did not start");
    }
    if (!ImGui_ImplOpenGL3_Init(config_.glslVersion.c_str())) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw std::runtime_error("ImGui: the OpenGL 3 back end did not start");
    }

    // PickFont needs the sizes in ascending order and at least one entry. Duplicates and sizes
    // outside 4 to 256 go, so {24, 2, 16, 24} becomes {16, 24}; an empty result is replaced by 16.
    std::vector<float> sizes = config_.fontSizes;
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](float s) { return !(s >= 4.0f && s <= 256.0f); }),
                sizes.end());
    if (sizes.empty()) sizes = {16.0f};
    std::error_code ec;
    const bool haveFont = std::filesystem::is_regular_file(config_.fontPath, ec);
    if (!haveFont)
        platform::log::EngineLog::Warning("GUI font not found: " + config_.fontPath + "; using the built-in font");
    for (float size : sizes) {
        ImFontConfig cfg;
        cfg.OversampleH = size >= 30.0f ? 1 : 2;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        ImFont* font = nullptr;
        if (haveFont) font = io.Fonts->AddFontFromFileTTF(config_.fontPath.c_str(), size, &cfg, kGlyphRanges);
        if (!font) {
            cfg.SizePixels = size;
            font = io.Fonts->AddFontDefault(&cfg);
        }
        fonts_.emplace_back(size, font);
    }
    io.Fonts->Build();
}

// Order matters: the pointer to this GUI is withdrawn first, a frame left open by an unfinished
// main pass is closed, and the textures and back ends go before the ImGui context that the back
// ends use.
ImGuiGui::~ImGuiGui() {
    if (Gui::current() == this) Gui::SetCurrent(nullptr);
    if (frameOpen_) ImGui::EndFrame();
    for (auto& [key, upload] : textures_) glDeleteTextures(1, &upload.glTexture);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

Vec2 ImGuiGui::screenSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Keyboard and text events stop here, because ImGui's back end would otherwise apply them a second
// time beside the key queue. For mouse events the result is WantCaptureMouse, which ImGui works
// out when a frame begins, so it reflects the last frame begun.
bool ImGuiGui::ProcessEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const input::KeyCode key = input::SdlInputSource::KeyFromScancode(event.key.keysym.scancode);
            QueueKey(key, 0, static_cast<int>(event.key.keysym.scancode));
            return true;
        }
        case SDL_KEYUP: {
            const int sc = static_cast<int>(event.key.keysym.scancode);
            // A key is in heldKeys_ once BeginMainPass has given it to ImGui as down. Its release
            // waits for the next main pass; other keys have nothing to undo here.
            auto held = std::find(heldKeys_.begin(), heldKeys_.end(), sc);
            if (held != heldKeys_.end()) {
                heldKeys_.erase(held);
                releaseNext_.push_back(sc);
            }
            return true;
        }
        case SDL_TEXTINPUT: {
            const std::string_view text(event.text.text);
            std::size_t pos = 0;
            // The first character belongs to the key press just before it.
            auto& queue = keyQueue();
            // SDL reports the key first and its text after it, so a press that has a native code
            // but no character takes the first one. If the text "ab" follows one press, 'a'
            // completes that press and 'b' is queued by itself.
            if (pos < text.size() && !queue.empty() && queue.back().character == 0 && queue.back().nativeCode != 0) {
                queue.back().character = DecodeUtf8(text, pos);
            }
            while (pos < text.size()) QueueKey(input::KeyCode::None, DecodeUtf8(text, pos), 0);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == SDL_GetWindowID(window_))
                lastMouse_ = Vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == SDL_GetWindowID(window_))
                lastMouse_ = Vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) lastMouse_.reset();
            break;
        default: break;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
        event.type == SDL_MOUSEWHEEL)
        return ImGui::GetIO().WantCaptureMouse;
    return false;
}

// Prepares ImGui's input, then opens the frame. The back ends come first because they fill in
// display size, time step and mouse position; the corrections follow, and all of it must be in
// place before ImGui::NewFrame reads it.
void ImGuiGui::BeginMainPass(const std::vector<KeyPress>& unusedKeys) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The back end reads the pointer only while SDL gives the window the mouse or keyboard
    // focus; where the video driver tracks no focus, the events' own positions stand in.
    if (io.MousePos.x == -FLT_MAX && lastMouse_) io.MousePos = ImVec2(lastMouse_->x, lastMouse_->y);
    if (pendingDelta_ > 0.0f) io.DeltaTime = pendingDelta_;
    pendingDelta_ = 0.0f;
    if (!(io.DeltaTime > 0.0f)) io.DeltaTime = 1.0f / 60.0f;

    // Releases are applied before the new presses, so a key let go and pressed again ends as down
    // and not as up.
    for (int sc : releaseNext_)
        if (sc >= 0 && sc < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[sc] = false;
    releaseNext_.clear();
    const SDL_Keymod mod = SDL_GetModState();
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    io.KeySuper = (mod & KMOD_GUI) != 0;
    const std::string& focusedName = focusedAtFrameStart();
    const bool fieldTyping = !focusedName.empty() && TakesTyping(focusedName);
    for (const KeyPress& k : unusedKeys) {
        if (k.key == input::KeyCode::Escape && fieldTyping) continue;
        if (k.nativeCode > 0 && k.nativeCode < IM_ARRAYSIZE(io.KeysDown)) {
            io.KeysDown[k.nativeCode] = true;
            // Held until its release arrives; a release seen this frame lets go next frame.
            if (SDL_GetKeyboardState(nullptr)[k.nativeCode]) {
                if (std::find(heldKeys_.begin(), heldKeys_.end(), k.nativeCode) == heldKeys_.end())
                    heldKeys_.push_back(k.nativeCode);
            } else {
                // The key is already up again: its KEYUP found nothing in heldKeys_, so the
                // release is scheduled here and ImGui sees the key down for one frame.
                releaseNext_.push_back(k.nativeCode);
            }
        }
        // Typing for a field that did not see it in its pass (ImGui drops it when no field
        // is active).
        if (k.character >= 32 && k.character != 127 && fieldTyping) io.AddInputCharacter(k.character);
    }

    ImGui::NewFrame();
    frameOpen_ = true;
    controlCounter_ = 0;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##platform_gui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
}

void ImGuiGui::EndMainPass() {
    ImGui::End();
    ImGui::Render();
    frameOpen_ = false;
    frameRendered_ = true;
    ReleaseUnusedTextures();
}

void ImGuiGui::Render() {
    if (!frameRendered_) return;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Relies on fonts_ being sorted and not empty. With sizes 16, 24, 36, 54 and 80, a request for 20
// gives 24, while 100 finds none large enough and gets 80, scaled up.
ImFont* ImGuiGui::PickFont(float size) const {
    for (const auto& [s, font] : fonts_)
        if (s >= size) return font;
    return fonts_.back().second;
}

float ImGuiGui::MeasureText(std::string_view plain, float fontSize) {
    if (plain.empty()) return 0.0f;
    ImFont* font = PickFont(fontSize);
    return font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, plain.data(), plain.data() + plain.size()).x;
}

// Returns the GL texture of an image, or 0 when there is nothing to draw. The cache is keyed by
// address and holds a weak pointer, which reveals when a new image has taken the address of a dead
// one. Pixels changed after the upload are not picked up.
std::uintptr_t ImGuiGui::TextureId(const Texture& texture) {
    if (!texture.valid()) return 0;
    const Image* image = texture.image.get();
    auto it = textures_.find(image);
    if (it != textures_.end() && !it->second.image.expired()) return it->second.glTexture;
    if (it != textures_.end()) {
        glDeleteTextures(1, &it->second.glTexture);
        textures_.erase(it);
    }
    if (image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    textures_[image] = Upload{texture.image, id};
    return id;
}

void ImGuiGui::ReleaseUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.glTexture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void ImGuiGui::DrawBackground(const Rect& screen, const GuiStyle& style, const Color& fill) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p0(screen.x, screen.y), p1(screen.x + screen.width, screen.y + screen.height);
    if (fill.a > 0.0f) dl->AddRectFilled(p0, p1, ToU32(fill * color()));
    if (const std::uintptr_t id = TextureId(style.background))
        dl->AddImage(reinterpret_cast<ImTextureID>(id), p0, p1, ImVec2(0, 0), ImVec2(1, 1), ToU32(color()));
}

void ImGuiGui::DrawText(const Rect& screen, std::string_view text, const GuiStyle& style) {
    const float size = FontSize(style);
    ImFont* font = PickFont(size);
    const float innerW = screen.width - style.padding.left - style.padding.right;
    const float innerH = screen.height - style.padding.top - style.padding.bottom;
    // Text that does not wrap passes a width of 0, so a wrapping style in a rectangle narrower
    // than its padding gets 1 instead.
    const TextLayout layout = Layout(style, text, style.wordWrap ? std::max(innerW, 1.0f) : 0.0f);
    float x0 = screen.x + style.padding.left;
    float y0 = screen.y + style.padding.top;
    if (style.alignment != TextAnchor::UpperLeft) y0 += std::max(0.0f, (innerH - layout.height) * 0.5f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(ImVec2(screen.x, screen.y), ImVec2(screen.x + screen.width, screen.y + screen.height), true);
    for (const PlacedRun& run : layout.runs) {
        float x = x0 + run.x;
        if (style.alignment == TextAnchor::MiddleCenter) {
            const int line = static_cast<int>(std::lround(run.y / std::max(size, 1.0f)));
            const float lineWidth = line < static_cast<int>(layout.lineWidths.size()) ? layout.lineWidths[line] : 0.0f;
            x += std::max(0.0f, (innerW - lineWidth) * 0.5f);
        }
        dl->AddText(font, size, ImVec2(std::round(x), std::round(y0 + run.y)), ToU32(run.color * color()),
                    run.text.data(), run.text.data() + run.text.size());
    }
    dl->PopClipRect();
}

void ImGuiGui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    if (!mainPass_) return;
    const Rect screen = ToScreen(rect);
    DrawBackground(screen, style, style.backgroundColor);
    DrawText(screen, text, style);
}

// Returns false in key passes, so a click is reported in the main pass alone. The invisible ImGui
// item is handled before drawing because its active and hover state select the fill.
bool ImGuiGui::Button(const Rect& rect, std::string_view text, const GuiStyle& style) {
    if (!mainPass_) return false;
    const Rect screen = ToScreen(rect);
    // Ids follow the call order, counted from 0 in each main pass, so two buttons with the same
    // text stay distinct.
    ImGui::PushID(controlCounter_++);
    bool pressed = false;
    Color fill = style.backgroundColor;
    if (screen.width >= 1.0f && screen.height >= 1.0f) {
        ImGui::SetCursorScreenPos(ImVec2(screen.x, screen.y));
        pressed = ImGui::InvisibleButton("##button", ImVec2(screen.width, screen.height));
        if (ImGui::IsItemActive() && style.activeBackgroundColor.a > 0.0f) fill = style.activeBackgroundColor;
        else if (ImGui::IsItemHovered() && style.hoverBackgroundColor.a > 0.0f) fill = style.hoverBackgroundColor;
    }
    ImGui::PopID();
    DrawBackground(screen, style, fill);
    DrawText(screen, text, style);
    return pressed;
}

void ImGuiGui::DrawTexture(const Rect& rect, const Texture& texture) {
    if (!mainPass_) return;
    const std::uintptr_t id = TextureId(texture);
    if (!id) return;
    const Rect s = ToScreen(rect);
    ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(id), ImVec2(s.x, s.y),
                                         ImVec2(s.x + s.width, s.y + s.height), ImVec2(0, 0), ImVec2(1, 1),
                                         ToU32(color()));
}

// A key pass leaves the edit to EditInKeyPass and draws nothing. The main pass updates the field's
// EditState, pushes it into ImGui's editor if the two differ, runs InputText and stores the
// resulting text in both records, so equal texts cause no new push.
std::string ImGuiGui::TextField(const Rect& rect, const std::string& text, const GuiStyle& style) {
    std::string name = TakeControlName();
    if (!mainPass_) return EditInKeyPass(name, text);
    if (name.empty()) name = "#field" + std::to_string(controlCounter_);
    ++controlCounter_;

    EditState& state = editState(name);
    FieldSync& sync = fieldSync_[name];
    SyncEditText(state, text);
    // Our editor changed (typing in a key pass, text from outside, caret moves): ImGui's
    // editor takes it over the next time it runs its callback.
    if (state.changedByGui || state.text != sync.imguiText) sync.push = true;
    state.changedByGui = false;

    const Rect screen = ToScreen(rect);
    const float size = FontSize(style);
    ImFont* font = PickFont(size);
    const std::string id = "##" + name;
    const ImGuiID imguiId = ImGui::GetID(id.c_str());
    // Focus by name: a field that lost our focus lets go of ImGui's too.
    if (ImGui::GetActiveID() == imguiId && NameOfFocusedControl() != name) ImGui::ClearActiveID();
    // This must come before InputText, since it applies to the next item. It is requested again
    // each frame until ImGui reports the field active.
    if (NameOfFocusedControl() == name && ImGui::GetActiveID() != imguiId) ImGui::SetKeyboardFocusHere();

    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(size / font->FontSize);
    // The height of a single line field is its font size plus twice this padding. A rectangle 40
    // high with size 24 gets 8 above and 8 below.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(style.padding.left, std::max(0.0f, (screen.height - size) * 0.5f)));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ToVec4(style.backgroundColor * color()));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ToVec4(style.backgroundColor * color()));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ToVec4(style.backgroundColor * color()));
    ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(style.textColor * color()));
    ImGui::SetCursorScreenPos(ImVec2(screen.x, screen.y));
    ImGui::SetNextItemWidth(screen.width);

    std::string buffer = state.text;
    CallbackContext ctx{&state, sync.push};
    ImGui::InputText(id.c_str(), &buffer, ImGuiInputTextFlags_CallbackAlways, FieldCallback, &ctx);
    const bool active = ImGui::IsItemActive();

    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();

    if (!ctx.push) sync.push = false;  // taken over by ImGui's editor
    if (active) {
        SetFocusedName(name);  // also when the user clicked into it
    } else if (NameOfFocusedControl() == name) {
        // Still ours (ImGui lets go on a click elsewhere, as on a button): it is activated
        // again from the next frame on and then takes our caret.
        sync.push = true;
    }
    state.text = buffer;
    sync.imguiText = buffer;
    return buffer;
}

// Changes our editor and marks it; the field's next TextField call in a main pass then requests
// the push. Without a focused control nothing happens.
void ImGuiGui::SetFocusedEditorText(const std::string& text) {
    const std::string name = NameOfFocusedControl();
    if (name.empty()) return;
    EditState& state = editState(name);
    state.text = text;
    state.changedByGui = true;
}

void ImGuiGui::MoveFocusedCaretToEnd() {
    const std::string name = NameOfFocusedControl();
    if (name.empty()) return;
    EditState& state = editState(name);
    state.caret = -1;
    state.selectionStart = state.selectionEnd = -1;
    state.changedByGui = true;
}

Vec2 ImGuiGui::ScrollInput(const Rect& screenRect) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel == 0.0f || !screenRect.Contains(io.MousePos.x, io.MousePos.y)) return {};
    // A wheel turned up is positive and must reduce the scroll position, hence the minus. One
    // notch moves three label font sizes: 48 pixels at size 16.
    return {0.0f, -io.MouseWheel * 3.0f * FontSize(skin().label)};
}

void ImGuiGui::OnScrollViewBegin(const Rect& screenRect, const Rect& clip, Vec2 scroll, const Rect& content) {
    DrawBackground(screenRect, skin().scrollView, skin().scrollView.backgroundColor);
    if (content.height > screenRect.height && screenRect.height > 0.0f) {
        // A thin bar shows where the view is.
        const float thumb = std::max(20.0f, screenRect.height * screenRect.height / content.height);
        const float range = content.height - screenRect.height;
        const float y = screenRect.y + (screenRect.height - thumb) * std::clamp(scroll.y / range, 0.0f, 1.0f);
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(screenRect.x + screenRect.width - 6.0f, y),
                                                  ImVec2(screenRect.x + screenRect.width - 2.0f, y + thumb),
                                                  ToU32(Color{1, 1, 1, 0.35f} * color()));
    }
    // Pushed after the background and the bar, so it does not cut them. It stays for the content
    // until OnScrollViewEnd pops it, so the two calls must be paired.
    ImGui::PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height), true);
}

void ImGuiGui::OnScrollViewEnd() { ImGui::PopClipRect(); }

}  // namespace platform::gui
