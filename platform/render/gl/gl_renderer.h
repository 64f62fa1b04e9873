#pragma once
// The desktop renderer: draws a scene with OpenGL 3.3 core into the bound framebuffer.
//
//   platform::render::GlRenderer renderer;          // GL context current; throws on failure
//   every frame, after the scene's frame:
//     renderer.DrawFrame(scene, width, height);     // drawable size in pixels
//
// What a frame shows, in this order:
//   1. the world through every enabled camera, in rising Camera::depth (scene order among
//      equal depths): the first clears the frame to its background colour, each clears the
//      depth; perspective projection of the frame's aspect. Without a camera the frame keeps
//      what the host cleared it to.
//      Meshes (platform/render/draw_list.h, platform/render/mesh.h) are flat-shaded by one
//      directional light: a face turned fully to the light shows the material's "_Color",
//      one turned away shows "_SColor" (or "_Color" at the ambient level when the material
//      has none), faces in between blend the two; "_HColor", when present, lightens the faces
//      that face the light most. Opaque meshes first, then those with "_Color" alpha below 1,
//      farthest first, blended. Quads are seen from both sides. World text labels are drawn in their object's x-y
//      plane, centred on it, lines fontSize x characterSize / 10 world units apart, hidden behind nearer geometry; they
//      read left to right from both sides (a camera looking along the object's +z sees the object's +x as the text's
//      right, one in front of it the reverse), so a label turned toward the camera with LookAt reads as well as an
//      unturned one.
//   2. the screen UI (platform/ui/ui_draw.h) in hierarchy order: images (a sprite is an image
//      file under the assets folder, tinted by the colour; a sprite that cannot be read draws
//      as its plain colour, with one warning), slider fills, texts (rich-text colour tags,
//      centred in their rectangle, wrapped at its width) and the pressed joystick.
// The developer console (Dear ImGui) draws after this, on top.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/gl/gl_program.h"
#include "platform/ui/ui_draw.h"

namespace platform::render {

class GlRenderer {
public:
    struct Options {
        std::string fontPath = SdfFont::kDefaultPath;
        glm::vec3 lightDirection{0.35f, -1.0f, 0.55f};  // the way the light travels
        float ambient = 0.55f;                          // share of "_Color" on unlit faces
    };

    // Needs the current OpenGL 3.3 context. Throws std::runtime_error when a shader cannot be
    // built. A font that cannot be read leaves texts undrawn (one warning in the engine log).
    GlRenderer();
    explicit GlRenderer(Options options);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void DrawFrame(const scene::Scene& scene, int width, int height);

    // What the last frame drew.
    struct Stats {
        int cameras = 0;
        int meshes = 0;     // mesh instances, summed over the cameras
        int drawCalls = 0;  // instanced mesh draws
        int worldTexts = 0;
        int uiItems = 0;
    };
    const Stats& stats() const { return stats_; }
    SdfFont& font() { return font_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0;
        GLsizei vertexCount = 0;
    };
    struct Instance;
    struct TextVertex;
    struct UiVertex;
    struct CachedLabel {
        std::string text;
        float size = 0, wrap = -1;
        glm::vec4 color{0.0f};
        LabelLayout layout;
        std::uint64_t usedFrame = 0;
    };
    struct Sprite {
        GLuint texture = 0;
        bool failed = false;
    };
    struct UiBatch {
        GLint first = 0;
        GLsizei count = 0;
        GLuint sprite = 0;
    };

    Mesh& MeshFor(const DrawItem& item);
    void DrawWorld(const Camera& camera, float aspect, bool clearColor);
    void DrawMeshes(const glm::mat4& viewProjection, const glm::mat4& view);
    void DrawWorldTexts(const glm::mat4& viewProjection, const glm::vec3& eye);
    void DrawUi(const scene::Scene& scene);
    const LabelLayout& Label(int id, const std::string& text, float size, float wrap, const glm::vec4& color,
                             HorizontalAlign align);
    GLuint SpriteTexture(const std::string& name);
    void UploadAtlas();
    void ForgetUnusedLabels();

    Options options_;
    SdfFont font_;
    GLuint meshProgram_ = 0, textProgram_ = 0, uiProgram_ = 0;
    GLint meshViewProj_ = -1, meshToLight_ = -1;
    GLint textViewProj_ = -1, textAtlas_ = -1;
    GLint uiScreen_ = -1, uiAtlas_ = -1, uiSprite_ = -1;
    std::map<int, Mesh> meshes_;
    GLuint instanceVbo_ = 0;
    GLuint textVao_ = 0, textVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint atlasTexture_ = 0;
    int atlasTextureHeight_ = 0;
    std::uint64_t atlasRevision_ = ~std::uint64_t{0};
    GLuint whiteTexture_ = 0;

    // Scratch storage kept from frame to frame.
    DrawList list_;
    std::vector<const Camera*> cameras_;
    std::vector<std::uint32_t> order_;
    std::vector<Instance> instances_;
    std::vector<TextVertex> textVertices_;
    std::vector<ui::UiDrawItem> uiItems_;
    std::vector<UiVertex> uiVertices_;
    std::vector<UiBatch> uiBatches_;
    std::unordered_map<int, CachedLabel> labels_;
    std::unordered_map<std::string, Sprite> sprites_;
    std::uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace platform::render
