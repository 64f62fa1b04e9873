/*
 * Draws a scene with OpenGL: each camera's meshes and world texts in rising depth order, then the
 * screen UI on top. DrawFrame gathers the draw list once and every camera pass reads that same
 * list. Meshes go out as instanced runs, while texts, sprites and shapes become plain triangles in
 * streamed buffers. Both kinds of text share one font, one atlas texture and one cache of label
 * layouts, and the atlas is uploaded after layout, since layout may add glyphs. The passes set the
 * GL state they need and rely on depth writes being switched back on before the next clear.
 * Construction, drawing and destruction need the GL context current.
 */
#include "platform/render/gl/gl_renderer.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/assets/assets.h"
#include "platform/log/engine_log.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace platform::render {

namespace {

// Travels as the alpha of the highlight colour and is scaled by the fourth power of the light:
// full light mixes in 0.25 of it, half light only 0.25 x 0.0625, about 0.016.
constexpr float kHighlight = 0.25f;  // how far "_HColor" lightens a face turned to the light

// Lighting is worked out per vertex and passed on flat, so a triangle has one colour, that of its
// last vertex. The colour runs from shade (facing away) to base (facing the light), with the
// highlight added near full light. The w of the position picks the colours of part 0 or part 1.
// The three normal columns are a separate input because the model matrix would bend normals under
// uneven scale.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec4 aPositionPart;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor0;
layout(location = 10) in vec4 iShade0;
layout(location = 11) in vec4 iHigh0;
layout(location = 12) in vec4 iColor1;
layout(location = 13) in vec4 iShade1;
layout(location = 14) in vec4 iHigh1;
uniform mat4 uViewProj;
uniform vec3 uToLight;
flat out vec4 vColor;
void main() {
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    float k = max(dot(n, uToLight), 0.0);
    bool top = aPositionPart.w > 0.5;
    vec4 c = top ? iColor1 : iColor0;
    vec4 s = top ? iShade1 : iShade0;
    vec4 h = top ? iHigh1 : iHigh0;
    vec3 rgb = mix(s.rgb, c.rgb, k);
    float k2 = k * k;
    rgb = mix(rgb, h.rgb, h.a * k2 * k2);
    vColor = vec4(rgb, c.a);
    gl_Position = uViewProj * iModel * vec4(aPositionPart.xyz, 1.0);
}
)";

// The colour arrives finished from the vertex stage; its alpha matters only while blending is on.
const char* kMeshFragment = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Signed-distance glyphs: 0.5 on the outline; the screen-space derivative keeps the edge one
// pixel soft at every size.
const char* kSdfFunction = R"(
float GlyphCoverage(sampler2D atlas, vec2 uv) {
    float d = texture(atlas, uv).r - 0.5;
    float w = max(fwidth(d), 1e-4);
    return clamp(d / w + 0.5, 0.0, 1.0);
}
)";

// Positions are already in world space, so labels with different transforms can share one draw
// call.
const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The shared glyph function is spliced in after the header because #version has to come first in
// the source. Pixels without coverage are discarded.
const std::string kTextFragment = std::string(R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
)") + kSdfFunction + R"(
void main() {
    float a = GlyphCoverage(uAtlas, vUv) * vColor.a;
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Modes: 0 plain colour, 1 sprite x colour, 2 glyph, 3 disc, 4 ring (param: width / radius).
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One shader serves all the UI modes, so quads of different kinds can stay in one draw call in
// their painting order. For discs and rings vUv runs from -1 to 1 across the quad, which makes its
// length the distance from the centre in radii; the ring mode also cuts away what lies closer in
// than 1 minus the ring width.
const std::string kUiFragment = std::string(R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec2 vShape;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
out vec4 fragColor;
)") + kSdfFunction + R"(
void main() {
    int mode = int(vShape.x + 0.5);
    vec4 c = vColor;
    if (mode == 1) {
        c *= texture(uSprite, vUv);
    } else if (mode == 2) {
        c.a *= GlyphCoverage(uAtlas, vUv);
    } else if (mode >= 3) {
        float r = length(vUv);
        float aa = max(fwidth(r), 1e-4);
        float inside = 1.0 - smoothstep(1.0 - aa, 1.0, r);
        if (mode == 4) inside *= smoothstep(1.0 - vShape.y - aa, 1.0 - vShape.y, r);
        c.a *= inside;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

}  // namespace

// One element of the instance buffer. The model matrix feeds attributes 2 to 5, the normal columns
// 6 to 8 and the six colours 9 to 14; a change here has to be matched in kMeshVertex and in the
// pointers DrawMeshes sets.
struct GlRenderer::Instance {
    float model[16];
    float normal[9];
    glm::vec4 color0, shade0, high0, color1, shade1, high1;
};

// A corner of a world text glyph, already transformed into world space.
struct GlRenderer::TextVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// A corner of a UI quad in screen units, y up. The first part of shape is the mode of kUiFragment,
// the second the ring width as a share of the radius.
struct GlRenderer::UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 shape;
};

GlRenderer::GlRenderer() : GlRenderer(Options{}) {}

// A shader that does not build throws out of the constructor, whereas a font that does not load
// only costs the texts.
GlRenderer::GlRenderer(Options options) : options_(std::move(options)) {
    meshProgram_ = gl::BuildProgram("mesh", kMeshVertex, kMeshFragment);
    textProgram_ = gl::BuildProgram("world text", kTextVertex, kTextFragment.c_str());
    uiProgram_ = gl::BuildProgram("screen UI", kUiVertex, kUiFragment.c_str());
    meshViewProj_ = glGetUniformLocation(meshProgram_, "uViewProj");
    meshToLight_ = glGetUniformLocation(meshProgram_, "uToLight");
    textViewProj_ = glGetUniformLocation(textProgram_, "uViewProj");
    textAtlas_ = glGetUniformLocation(textProgram_, "uAtlas");
    uiScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
    uiAtlas_ = glGetUniformLocation(uiProgram_, "uAtlas");
    uiSprite_ = glGetUniformLocation(uiProgram_, "uSprite");

    // No attribute layout is set for this buffer here: DrawMeshes points each mesh's vertex array
    // into it, at a different offset for each run.
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &textVao_);
    glGenBuffers(1, &textVbo_);
    // A vertex array remembers the buffer bound at the time of glVertexAttribPointer, so the
    // buffer has to be bound before the pointers are set.
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(offsetof(TextVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(offsetof(TextVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(offsetof(TextVertex, color)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, shape)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Stands in wherever a pass has no atlas or sprite to bind, so the samplers have a complete
    // texture.
    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTexture_ = gl::MakeTexture(1, 1, false, white);

    std::string error;
    if (!font_.Load(options_.fontPath, error)) log::EngineLog::Warning("Texts are not drawn: " + error);
}

// Frees the GL objects, which needs the context they were made in to be still current.
GlRenderer::~GlRenderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
    }
    for (auto& [name, sprite] : sprites_)
        if (sprite.texture) glDeleteTextures(1, &sprite.texture);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &textVao_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(textProgram_);
    glDeleteProgram(uiProgram_);
}

// Builds the mesh of a shape on first use and keeps it until the renderer is destroyed. Only
// capsules vary within a shape, by their cap fraction.
GlRenderer::Mesh& GlRenderer::MeshFor(const DrawItem& item) {
    // The fraction is rounded to 1/256, so nearly equal capsules share a mesh: 0.5 adds 128. For
    // fractions up to 1 the factor 1000 keeps the shapes' keys apart.
    const int key = static_cast<int>(item.shape) * 1000 +
                    (item.shape == PrimitiveShape::Capsule ? static_cast<int>(std::lround(item.capFraction * 256)) : 0);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    std::vector<MeshVertex> vertices;
    BuildPrimitive(item.shape, vertices, item.capFraction);
    std::vector<float> packed;
    // Seven floats per vertex: position, part number, normal. The part travels as the w of
    // attribute 0.
    packed.reserve(vertices.size() * 7);
    for (const MeshVertex& v : vertices)
        packed.insert(packed.end(),
                      {v.position.x, v.position.y, v.position.z, v.part, v.normal.x, v.normal.y, v.normal.z});
    Mesh mesh;
    mesh.vertexCount = static_cast<GLsizei>(vertices.size());
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(float)), packed.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex. They
    // have no pointers yet; DrawMeshes sets them before each draw.
    for (GLuint a = 2; a <= 14; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes_.emplace(key, mesh).first->second;
}

// Clears the statistics before the size check, so a window of size 0 reports nothing drawn. The
// frame number still advances and keeps the label ages right.
void GlRenderer::DrawFrame(const scene::Scene& scene, int width, int height) {
    stats_ = Stats{};
    ++frame_;
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    CollectDrawList(scene, list_);
    // By depth, scene order among equals (an insertion sort: few cameras, and no scratch
    // buffer as std::stable_sort would take every frame).
    cameras_.assign(list_.cameras.begin(), list_.cameras.end());
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Cameras all cover the full viewport, so a later one paints over an earlier one; only the
    // first clears the colour.
    for (std::size_t i = 0; i < cameras_.size(); ++i) DrawWorld(*cameras_[i], aspect, i == 0);
    stats_.cameras = static_cast<int>(cameras_.size());
    DrawUi(scene);
    if (frame_ % 120 == 0) ForgetUnusedLabels();
    // Leaves no vertex array or program of this renderer bound for whatever uses the context next.
    glBindVertexArray(0);
    glUseProgram(0);
}

// Meshes come before texts, so labels are hidden by nearer opaque meshes and blend over what is
// already drawn.
void GlRenderer::DrawWorld(const Camera& camera, float aspect, bool clearColor) {
    if (clearColor) {
        const glm::vec4& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Keeps the picture of the earlier cameras but forgets their depth, so this camera's
        // objects cover them however near those were.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const glm::mat4 view = camera.viewMatrix();
    const glm::mat4 viewProjection = camera.projectionMatrix(aspect) * view;
    DrawMeshes(viewProjection, view);
    DrawWorldTexts(viewProjection, camera.transform()->position());
}

// Sorts item indices into drawing order, writes the instance data in that same order and then
// draws each run of neighbours with equal keys in one call. Opaque runs come first, because
// transparent surfaces have to blend over them and be tested against their depth.
void GlRenderer::DrawMeshes(const glm::mat4& viewProjection, const glm::mat4& view) {
    const auto& items = list_.items;
    if (items.empty()) return;
    // Opaque ones grouped by mesh (and mirrored ones apart, their faces wind the other way),
    // then the transparent ones from far to near.
    auto mirrored = [&](std::uint32_t i) { return glm::determinant(glm::mat3(items[i].model)) < 0.0f; };
    // Equal keys must mean the same mesh and the same winding, so the fraction is rounded as in
    // MeshFor and doubled to leave the last bit for mirroring. Shape 2 with fraction 0.5 gives
    // 2256, or 2257 when mirrored.
    auto meshKey = [&](std::uint32_t i) {
        return static_cast<int>(items[i].shape) * 1000 + static_cast<int>(std::lround(items[i].capFraction * 256)) * 2 +
               (mirrored(i) ? 1 : 0);
    };
    order_.clear();
    for (std::uint32_t i = 0; i < items.size(); ++i)
        if (!items[i].transparent) order_.push_back(i);
    // Splits order_ in two: entries before it are opaque, the rest transparent.
    const std::size_t opaqueCount = order_.size();
    // Ties keep the scene's order; std::sort with the index as the last key does that without
    // the scratch buffer std::stable_sort takes.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int ka = meshKey(a), kb = meshKey(b);
        return ka != kb ? ka < kb : a < b;
    });
    for (std::uint32_t i = 0; i < items.size(); ++i)
        if (items[i].transparent) order_.push_back(i);
    // The view matrix is left-handed, so z grows away from the eye and a larger value is farther.
    // Only the item's origin is measured, not its extent.
    auto viewDepth = [&](std::uint32_t i) { return (view * items[i].model[3]).z; };
    std::sort(order_.begin() + static_cast<std::ptrdiff_t>(opaqueCount), order_.end(),
              [&](std::uint32_t a, std::uint32_t b) {
                  const float da = viewDepth(a), db = viewDepth(b);
                  return da != db ? da > db : a < b;
              });

    // Filled in drawing order, which makes each run a contiguous slice of the buffer.
    instances_.resize(order_.size());
    for (std::size_t n = 0; n < order_.size(); ++n) {
        const DrawItem& item = items[order_[n]];
        Instance& inst = instances_[n];
        std::copy_n(glm::value_ptr(item.model), 16, inst.model);
        // Normals go through the cofactor matrix: right for any scale, flat ones included.
        const glm::mat3 m(item.model);
        glm::mat3 normal(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
        // The cofactor matrix is the inverse transpose times the determinant, so mirroring turns
        // its normals inward. For a scale of (-1, 1, 1) it is diag(1, -1, -1), and negating gives
        // the right diag(-1, 1, 1). The length does not matter, as the shader normalises.
        if (glm::determinant(m) < 0.0f) normal = -normal;
        std::copy_n(glm::value_ptr(normal), 9, inst.normal);
        glm::vec4* colors[2][3] = {{&inst.color0, &inst.shade0, &inst.high0},
                                   {&inst.color1, &inst.shade1, &inst.high1}};
        // Fills base, shade and highlight for both parts. Without a material the base is white;
        // without "_SColor" the shade is the base times the ambient factor, so red 1.0 at ambient
        // 0.5 shades to 0.5. Without "_HColor" the highlight has alpha 0 and drops out of the
        // shader's mix.
        for (int p = 0; p < 2; ++p) {
            const Material* mat = item.materials[p];
            const glm::vec4 c = mat ? mat->color() : glm::vec4(1.0f);
            *colors[p][0] = c;
            *colors[p][1] = mat && mat->HasProperty("_SColor") ? mat->GetColor("_SColor")
                                                               : glm::vec4(glm::vec3(c) * options_.ambient, c.a);
            *colors[p][2] = mat && mat->HasProperty("_HColor")
                                ? glm::vec4(glm::vec3(mat->GetColor("_HColor")), kHighlight)
                                : glm::vec4(0.0f);
        }
    }

    glUseProgram(meshProgram_);
    glUniformMatrix4fv(meshViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The option gives the direction the light travels in, the shader wants the way back to the
    // light. A zero vector cannot be normalised, so the option must not be zero.
    const glm::vec3 toLight = -glm::normalize(options_.lightDirection);
    glUniform3f(meshToLight_, toLight.x, toLight.y, toLight.z);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Respecifying the whole buffer lets the driver hand out new storage instead of waiting for
    // draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    std::size_t n = 0;
    while (n < order_.size()) {
        const bool transparent = n >= opaqueCount;
        // An opaque run stops at opaqueCount, so n lands exactly on it and this switch happens
        // once, also when there are no opaque items at all.
        if (transparent && n == opaqueCount) {
            glEnable(GL_BLEND);
            // The separate alpha factors keep an opaque target opaque: alpha 0.5 over 1 gives 0.5
            // + 1 x 0.5 = 1, where the colour factors would give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent surfaces are still hidden by nearer opaque ones but do not block each
            // other through the depth buffer.
            glDepthMask(GL_FALSE);
        }
        const int key = meshKey(order_[n]);
        // Opaque items are sorted by key, so equal ones lie together. Transparent ones are merged
        // only where depth order already makes them neighbours: keys A A B A take three draws.
        std::size_t end = n + 1;
        const std::size_t limit = transparent ? order_.size() : opaqueCount;
        while (end < limit && meshKey(order_[end]) == key) ++end;
        const DrawItem& first = items[order_[n]];
        Mesh& mesh = MeshFor(first);
        glBindVertexArray(mesh.vao);
        // MeshFor may just have bound a new mesh's buffer, and the pointers below take whichever
        // buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // GL 3.3 has no draw call with a base instance, so the run's start goes into the pointers:
        // a run from instance 3 begins 3 x sizeof(Instance) bytes in.
        const std::size_t base = n * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
        for (int c = 0; c < 3; ++c)
            glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
        const std::size_t colorOffsets[6] = {offsetof(Instance, color0), offsetof(Instance, shade0),
                                             offsetof(Instance, high0),  offsetof(Instance, color1),
                                             offsetof(Instance, shade1), offsetof(Instance, high1)};
        for (int c = 0; c < 6; ++c)
            glVertexAttribPointer(9 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + colorOffsets[c]));
        // Mirroring reverses the winding of a triangle on screen; without the switch, culling
        // would remove the front faces and show the back ones.
        glFrontFace(mirrored(order_[n]) ? GL_CW : GL_CCW);
        // A quad is a single surface without an inside, so it is drawn from both sides.
        if (first.shape == PrimitiveShape::Quad) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.vertexCount, static_cast<GLsizei>(end - n));
        ++stats_.drawCalls;
        n = end;
    }
    // Summed over the cameras: an item drawn by two cameras counts twice.
    stats_.meshes += static_cast<int>(order_.size());
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    // Depth writes must be back on, because glClear leaves the depth buffer alone while they are
    // masked.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Returns the cached layout of a label and lays it out again when its text, size, wrap width or
// colour changed. Entries are keyed by the component's instance id, and each request marks the
// entry as used in this frame. Layouts hold atlas rows rather than fractions, so a cached one
// outlives a growing atlas.
const LabelLayout& GlRenderer::Label(int id, const std::string& text, float size, float wrap, const glm::vec4& color,
                                     HorizontalAlign align) {
    CachedLabel& label = labels_[id];
    label.usedFrame = frame_;
    if (label.text != text || label.size != size || label.wrap != wrap || label.color != color) {
        label.text = text;
        label.size = size;
        label.wrap = wrap;
        label.color = color;
        LayoutLabel(font_, text, color, size, wrap, align, label.layout);
    }
    return label.layout;
}

// Runs at every 120th frame and drops labels unused for more than 120 frames. One last used in
// frame 120 has an age of exactly 120 at frame 240, stays, and goes at frame 360.
void GlRenderer::ForgetUnusedLabels() {
    for (auto it = labels_.begin(); it != labels_.end();)
        it = frame_ - it->second.usedFrame > 120 ? labels_.erase(it) : std::next(it);
}

// Brings the atlas texture up to the font's revision and does nothing while they agree. Callers
// lay out their texts first, as that is when new glyphs appear.
void GlRenderer::UploadAtlas() {
    if (font_.revision() == atlasRevision_) return;
    atlasRevision_ = font_.revision();
    if (font_.atlas().empty()) return;
    // glTexSubImage2D cannot change a texture's size, so a grown atlas needs a new texture.
    if (!atlasTexture_ || atlasTextureHeight_ != font_.atlasHeight()) {
        if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
        atlasTexture_ = gl::MakeTexture(SdfFont::kAtlasWidth, font_.atlasHeight(), true, font_.atlas().data());
        atlasTextureHeight_ = font_.atlasHeight();
    } else {
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SdfFont::kAtlasWidth, font_.atlasHeight(), GL_RED, GL_UNSIGNED_BYTE,
                        font_.atlas().data());
    }
}

// Puts the glyphs of all labels into one vertex list in world space and draws them in a single
// call.
void GlRenderer::DrawWorldTexts(const glm::mat4& viewProjection, const glm::vec3& eye) {
    if (list_.texts.empty() || !font_.loaded()) return;
    textVertices_.clear();
    for (const WorldTextItem& item : list_.texts) {
        const ui::WorldText& label = *item.text;
        // LayoutLabel makes no quads for a size that is not positive, so anything below 1 counts
        // as 1.
        const float size = static_cast<float>(std::max(label.fontSize, 1));
        const LabelLayout& layout =
            Label(label.GetInstanceID(), label.text, size, 0.0f, label.color, HorizontalAlign::Center);
        // Seen from its back (a label turned toward the camera with LookAt), the text is laid
        // the other way round so that it still reads left to right.
        const bool fromBehind = glm::dot(eye - glm::vec3(item.model[3]), glm::vec3(item.model[2])) > 0.0f;
        // With a characterSize of 1 a layout pixel is 0.1 world units, so 40 pixels of text height
        // span 4 units before the object's own scale.
        const float unit = label.characterSize / 10.0f;  // world units per layout pixel
        const float across = fromBehind ? -unit : unit;
        const glm::vec2 centre{layout.width * 0.5f, layout.height * 0.5f};
        // Moves the layout's centre to the object's origin and turns its downward y into the
        // object's upward y. A negative across swaps left and right for a viewer on the label's +z
        // side.
        auto corner = [&](float x, float y) {
            return glm::vec3(item.model * glm::vec4((x - centre.x) * across, (centre.y - y) * unit, 0.0f, 1.0f));
        };
        const float rows = static_cast<float>(font_.atlasHeight());
        for (const GlyphQuad& q : layout.quads) {
            const TextVertex tl{corner(q.min.x, q.min.y), {q.uvMin.x, q.uvMin.y / rows}, q.color};
            const TextVertex tr{corner(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y / rows}, q.color};
            const TextVertex bl{corner(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y / rows}, q.color};
            const TextVertex br{corner(q.max.x, q.max.y), {q.uvMax.x, q.uvMax.y / rows}, q.color};
            textVertices_.insert(textVertices_.end(), {bl, br, tr, bl, tr, tl});
        }
        ++stats_.worldTexts;
    }
    if (textVertices_.empty()) return;
    UploadAtlas();
    glUseProgram(textProgram_);
    glUniformMatrix4fv(textViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(textAtlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textVertices_.size() * sizeof(TextVertex)),
                 textVertices_.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    // Labels are tested against the meshes' depth but write none, so the see-through corners of a
    // glyph quad cannot cut into a label behind it.
    glDepthMask(GL_FALSE);
    // The winding on screen depends on the viewer's side and on across, so culling would lose some
    // labels.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// Loads a sprite on first use, by its path under the assets root. The map entry is made before
// loading, so a failed file is remembered as texture 0 and is neither read nor warned about again.
GLuint GlRenderer::SpriteTexture(const std::string& name) {
    auto [it, added] = sprites_.try_emplace(name);
    Sprite& sprite = it->second;
    if (!added) return sprite.texture;
    std::filesystem::path file = assets::Assets::root() / name;
    // A name without an extension means a PNG.
    if (!file.has_extension()) file += ".png";
    int w = 0, h = 0, channels = 0;
    // The 4 asks stb for RGBA whatever the file holds, matching the four-channel upload below.
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        sprite.failed = true;
        log::EngineLog::Warning("Sprite \"" + name + "\" drawn as a plain colour: " + file.string() + ": " +
                                (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read"));
        return 0;
    }
    sprite.texture = gl::MakeTexture(w, h, false, pixels);
    stbi_image_free(pixels);
    return sprite.texture;
}

// Turns the UI items into one vertex list in painting order and cuts it into batches only where
// the sprite texture changes. Nothing is drawn until all items are processed, by which time the
// glyphs they need are in the atlas.
void GlRenderer::DrawUi(const scene::Scene& scene) {
    ui::CollectUiDrawList(scene, uiItems_);
    stats_.uiItems = static_cast<int>(uiItems_.size());
    if (uiItems_.empty()) return;
    uiVertices_.clear();
    uiBatches_.clear();
    uiBatches_.push_back({});
    // Appends one quad as two triangles. The rectangle's y points up while image and atlas rows
    // run down, so the first uv belongs to the upper edge.
    auto quad = [&](const math::Rect& r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color, glm::vec2 shape) {
        // uv0 at the top-left corner, uv1 at the bottom-right one.
        const UiVertex tl{{r.x, r.y + r.height}, uv0, color, shape};
        const UiVertex tr{{r.x + r.width, r.y + r.height}, {uv1.x, uv0.y}, color, shape};
        const UiVertex bl{{r.x, r.y}, {uv0.x, uv1.y}, color, shape};
        const UiVertex br{{r.x + r.width, r.y}, uv1, color, shape};
        uiVertices_.insert(uiVertices_.end(), {bl, br, tr, bl, tr, tl});
    };
    // Plain, glyph and disc quads ignore the sprite, so they join any batch, and a batch without a
    // sprite takes the first one that comes. Sprite A, one glyph, sprite B make two batches: 12
    // vertices with A, then 6 with B.
    auto useSprite = [&](GLuint sprite) {
        UiBatch& batch = uiBatches_.back();
        if (batch.sprite == 0 || batch.sprite == sprite) {
            batch.sprite = sprite;
            return;
        }
        // The old batch is closed before push_back, which may move the vector's storage and leave
        // the reference dangling.
        batch.count = static_cast<GLsizei>(uiVertices_.size()) - batch.first;
        uiBatches_.push_back({static_cast<GLint>(uiVertices_.size()), 0, sprite});
    };
    for (const ui::UiDrawItem& item : uiItems_) {
        switch (item.kind) {
            case ui::UiDrawItem::Kind::Rect: {
                GLuint sprite = 0;
                // A sprite that cannot be loaded gives 0, and the rectangle is then painted in its
                // plain colour.
                if (item.image && !item.image->sprite.empty()) sprite = SpriteTexture(item.image->sprite);
                if (sprite) {
                    useSprite(sprite);
                    quad(item.rect, {0, 0}, {1, 1}, item.color, {1, 0});
                } else {
                    quad(item.rect, {0, 0}, {1, 1}, item.color, {0, 0});
                }
                break;
            }
            case ui::UiDrawItem::Kind::Circle: {
                const float radius = item.rect.width * 0.5f;
                // The shader works in radii: a ring 10 wide on a circle 100 across becomes 10 / 50
                // = 0.2, leaving the band from 0.8 to 1.
                const float ring = radius > 0.0f ? item.ring / radius : 0.0f;
                // The uv runs from -1 to 1, putting 0 at the centre of the circle for the shader's
                // distance test.
                quad(item.rect, {-1, 1}, {1, -1}, item.color, {item.ring > 0.0f ? 4.0f : 3.0f, ring});
                break;
            }
            case ui::UiDrawItem::Kind::Text: {
                if (!font_.loaded()) break;
                const ui::Text& text = *item.text;
                const float size = static_cast<float>(std::max(text.fontSize, 1));
                const LabelLayout& layout =
                    Label(text.GetInstanceID(), text.text, size, item.rect.width, item.color, HorizontalAlign::Center);
                // Centres the text block vertically. A rectangle at y 100 with height 50 and a
                // layout 30 high give 100 + 25 + 15 = 140, so the text spans 110 to 140 around the
                // middle, 125.
                const float top = item.rect.y + item.rect.height * 0.5f + layout.height * 0.5f;
                const float rows = static_cast<float>(font_.atlasHeight());
                for (const GlyphQuad& q : layout.quads) {
                    // Layout y counts down from the top of the block, so a glyph's lower edge is
                    // top minus its larger y.
                    const math::Rect r{item.rect.x + q.min.x, top - q.max.y, q.max.x - q.min.x, q.max.y - q.min.y};
                    quad(r, {q.uvMin.x, q.uvMin.y / rows}, {q.uvMax.x, q.uvMax.y / rows}, q.color, {2, 0});
                }
                break;
            }
        }
    }
    // useSprite closes a batch only when the next one starts, so the last is still open here.
    uiBatches_.back().count = static_cast<GLsizei>(uiVertices_.size()) - uiBatches_.back().first;
    if (uiVertices_.empty()) return;
    UploadAtlas();

    // The vertex shader divides positions by this size, so it has to be in the same units as the
    // items' rectangles, not necessarily in framebuffer pixels.
    const glm::vec2 screen = ui::ScreenSize();
    glUseProgram(uiProgram_);
    glUniform2f(uiScreen_, screen.x, screen.y);
    glUniform1i(uiAtlas_, 0);
    // Sampler uniforms take texture unit numbers: the atlas stays on unit 0 while the loop below
    // changes only the sprite on unit 1.
    glUniform1i(uiSprite_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_ ? atlasTexture_ : whiteTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    // The UI ignores the world's depth; what is painted later lies on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiBatch& batch : uiBatches_) {
        if (batch.count <= 0) continue;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.sprite ? batch.sprite : whiteTexture_);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    // Unit 0 is made active again because UploadAtlas and MakeTexture bind to whichever unit is
    // active, and the next frame may call them before selecting one.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
}

}  // namespace platform::render
