#pragma once
// Headless state of what is drawn and animated: materials, renderers, colour gradients,
// animators, pose layers and particle systems. Nothing here draws; tests and a desktop
// renderer read the state.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/assets/types.h"
#include "platform/scene/scene.h"

namespace platform::render {

using Color = glm::vec4;  // r, g, b, a in 0..1

// Named shader properties. "_Color" is the main colour.
class Material {
public:
    explicit Material(std::string name = "Material") : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    Color color() const { return GetColor("_Color"); }
    void color(const Color& value) { SetColor("_Color", value); }
    void SetColor(std::string_view property, const Color& value) { colors_[std::string(property)] = value; }
    // White when never set.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    float GetFloat(std::string_view property) const;  // 0 when never set
    void SetVector(std::string_view property, const glm::vec4& value) { vectors_[std::string(property)] = value; }
    glm::vec4 GetVector(std::string_view property) const;  // zero when never set
    bool HasProperty(std::string_view property) const;
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

private:
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
};

// Materials are shared between renderers until a renderer asks for its own copy through
// material() / materials(); sharedMaterial(s) give the shared ones.
class Renderer : public scene::Component {
public:
    using MaterialPtr = std::shared_ptr<Material>;

    // Hidden renderers keep their materials.
    bool rendererEnabled() const { return enabled(); }

    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void sharedMaterials(std::vector<MaterialPtr> value);
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void sharedMaterial(MaterialPtr value);

    // This renderer's own copies (made on first use, once per slot).
    const std::vector<MaterialPtr>& materials();
    void materials(std::vector<MaterialPtr> value) { sharedMaterials(std::move(value)); }
    // Slot 0, made if the renderer has none.
    Material& material();

private:
    friend void RegisterRenderComponents();
    std::vector<MaterialPtr> materials_;
    std::vector<bool> own_;
};

// The shape a renderer draws: one of the primitives the desktop renderer generates in code
// ("hex_prism", "box", "cylinder", "capsule", "sphere", "quad"), scaled by `size` in the
// object's local space and moved by `offset`. Headless it is only data.
class MeshFilter : public scene::Component {
public:
    std::string mesh = "box";
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
};

// Colour keys and alpha keys, each at times in [0, 1], blended linearly; outside the keys
// the nearest key holds. No keys: white, opaque.
class Gradient {
public:
    struct ColorKey {
        glm::vec3 color;
        float time;
    };
    struct AlphaKey {
        float alpha;
        float time;
    };
    Gradient() = default;
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
        SetKeys(std::move(colors), std::move(alphas));
    }
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    const std::vector<ColorKey>& colorKeys() const { return colors_; }
    const std::vector<AlphaKey>& alphaKeys() const { return alphas_; }
    Color Evaluate(float time) const;

private:
    std::vector<ColorKey> colors_;
    std::vector<AlphaKey> alphas_;
};

// Parameters an animation controller reads. A trigger stays set until consumed (a desktop
// animation player calls ConsumeTrigger) or reset.
class Animator : public scene::Component {
public:
    float speed = 1.0f;

    Animator();
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool ConsumeTrigger(std::string_view name);
    // How many times the trigger was set, for tests and tools.
    int TriggerCount(std::string_view name) const;

private:
    // An animator has a handful of parameters: a short list with room kept for them, so a
    // parameter set for the first time in play allocates nothing.
    struct Parameter {
        std::string name;
        bool value = false;      // a bool's value, or whether a trigger is set
        int triggerCount = 0;    // times set as a trigger
        bool isTrigger = false;  // else a bool
    };
    std::vector<Parameter> parameters_;
};

// A procedural pose layer (a carrying pose): its weight in [0, 1].
class PoseLayer : public scene::Component {
public:
    float weight() const { return weight_; }
    void weight(float value);

private:
    friend void RegisterRenderComponents();
    float weight_ = 1.0f;
};

class ParticleSystem : public scene::Component {
public:
    bool emissionEnabled = true;
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    Color startColor{1.0f};

    // The colour of a particle at a fraction of its life: start colour x the gradient.
    Color ColorAt(float lifeFraction) const;
};

// Registers Renderer ("materials"), MeshFilter, Animator, PoseLayer and ParticleSystem with
// the component registry. A material in a file is {"name": "Tile", "_Color": "#RRGGBBAA",
// "_HColor": ...}: every member but "name" is a colour property.
void RegisterRenderComponents();

}  // namespace platform::render

namespace platform::assets {
// A material written in place: {"name": ..., "<colour property>": colour, ...}. Reading
// makes a new material for every object read (clones get their own).
template <>
struct FieldTraits<std::shared_ptr<render::Material>> {
    static void Read(const Json& value, std::shared_ptr<render::Material>& out, ReadContext& context);
    static Json Write(const std::shared_ptr<render::Material>& value, WriteContext& context);
};
}  // namespace platform::assets
