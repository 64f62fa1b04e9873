/*
 * Holds the values behind what is drawn and animated, and moves them in and out of JSON. A
 * renderer keeps two parallel lists, its material pointers and a flag per slot telling whether
 * that pointer is its own copy; assigning clears the flag, and asking for an editable material
 * copies the slot once. Gradients sort their keys when these are set, so evaluation can walk them
 * in time order, and particle colours build on that. RegisterRenderComponents ties component
 * fields to file members, and the material FieldTraits at the end build a new Material for each
 * object read.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/registry.h"

namespace platform::render {

namespace {
// The property maps use std::less<>, so a string_view is looked up without building a std::string.
// The fallback is returned when the key is missing and nothing is inserted.
template <class M, class V>
V Lookup(const M& map, std::string_view key, V fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

Color Material::GetColor(std::string_view p) const { return Lookup(colors_, p, Color(1.0f)); }
float Material::GetFloat(std::string_view p) const { return Lookup(floats_, p, 0.0f); }
glm::vec4 Material::GetVector(std::string_view p) const { return Lookup(vectors_, p, glm::vec4(0.0f)); }
// The three maps are separate namespaces: one name may be set as a colour, a float and a vector at
// once, and any of them makes this true.
bool Material::HasProperty(std::string_view p) const {
    return colors_.count(p) || floats_.count(p) || vectors_.count(p);
}

void Renderer::sharedMaterials(std::vector<MaterialPtr> value) {
    materials_ = std::move(value);
    // own_ must stay as long as materials_, since the copying methods index both with the same
    // slot number. All slots count as shared again, even if a pointer handed in was a copy made
    // here earlier.
    own_.assign(materials_.size(), false);
}
void Renderer::sharedMaterial(MaterialPtr value) {
    if (materials_.empty()) {
        materials_.push_back(std::move(value));
        own_.push_back(false);
    } else {
        materials_[0] = std::move(value);
        own_[0] = false;
    }
}
// Gives every slot its own copy before returning the list. A copied Material takes its maps by
// value, so later edits do not reach other renderers; an empty slot gets a default Material. Slots
// already copied keep their pointer, so repeated calls return the same objects.
const std::vector<Renderer::MaterialPtr>& Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!own_[i]) {
            materials_[i] = std::make_shared<Material>(materials_[i] ? *materials_[i] : Material());
            own_[i] = true;
        }
    return materials_;
}
Material& Renderer::material() {
    // With no slots, one is made through the shared setter, which marks it as not owned; the step
    // below then copies it once more and sets the flag.
    if (materials_.empty()) sharedMaterial(std::make_shared<Material>());
    if (!own_[0]) {
        materials_[0] = std::make_shared<Material>(materials_[0] ? *materials_[0] : Material());
        own_[0] = true;
    }
    return *materials_[0];
}

void Gradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
    // Blend relies on ascending times. The sort is stable so that keys at the same time keep the
    // order they were given in, which decides the two sides of a hard step.
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {
// Finds the first key at or after t and blends from the key before it. With alpha 1 at time 0 and
// 0 at time 0.5, t = 0.2 gives f = 0.4 and alpha 0.6. Two keys at 0.5 make a step: t = 0.5 takes
// the first, and anything later blends on from the second.
template <class K, class V, class Get>
V Blend(const std::vector<K>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float time) const {
    // std::clamp passes NaN through, so non-finite times are replaced first; infinity therefore
    // gives the colour at 0, not the one at 1.
    const float t = std::isfinite(time) ? std::clamp(time, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 c = Blend(colors_, t, glm::vec3(1.0f), [](const ColorKey& k) { return k.color; });
    const float a = Blend(alphas_, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
    return {c, a};
}

Animator::Animator() { parameters_.reserve(8); }

namespace {
// Bools and triggers are separate parameters even under one name.
template <class List>
auto* Find(List& parameters, std::string_view name, bool trigger) {
    // A linear search over the short list. The pointer returned is valid until the next push_back,
    // which may move the entries.
    for (auto& p : parameters)
        if (p.isTrigger == trigger && p.name == name) return &p;
    return static_cast<decltype(&parameters[0])>(nullptr);
}
template <class List>
auto* FindTrigger(List& parameters, std::string_view name) {
    return Find(parameters, name, true);
}
}  // namespace
// Setting a bool for the first time adds it, while GetBool on an unknown name answers false and
// adds nothing.
void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(parameters_, name, false)) p->value = value;
    else parameters_.push_back({std::string(name), value, 0, false});
}
bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(parameters_, name, false);
    return p && p->value;
}
void Animator::SetTrigger(std::string_view name) {
    auto* p = FindTrigger(parameters_, name);
    if (!p) {
        parameters_.push_back({std::string(name), false, 0, true});
        // Taken after the push, since the list may have moved. The new entry starts at count 0 and
        // is raised below like an existing one.
        p = &parameters_.back();
    }
    p->value = true;
    // Counts every call, also when the trigger was still set: two sets followed by one consume
    // leave the count at 2 and the trigger off.
    ++p->triggerCount;
}
void Animator::ResetTrigger(std::string_view name) {
    // Resetting an unknown trigger adds it unset, so a later SetTrigger finds the entry in place.
    // The count is left alone, as it is when a trigger is consumed.
    if (auto* p = FindTrigger(parameters_, name)) p->value = false;
    else parameters_.push_back({std::string(name), false, 0, true});
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const auto* p = FindTrigger(parameters_, name);
    return p && p->value;
}
bool Animator::ConsumeTrigger(std::string_view name) {
    auto* p = FindTrigger(parameters_, name);
    if (!p || !p->value) return false;
    p->value = false;
    return true;
}
int Animator::TriggerCount(std::string_view name) const {
    const auto* p = FindTrigger(parameters_, name);
    return p ? p->triggerCount : 0;
}

// Out-of-range values are clamped (1.5 becomes 1), but NaN and infinity leave the old weight as it
// was.
void PoseLayer::weight(float value) { weight_ = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : weight_; }

Color ParticleSystem::ColorAt(float lifeFraction) const {
    // The product is taken per channel, so the gradient's alpha fades the start colour's alpha as
    // well.
    return colorOverLifetimeEnabled ? startColor * colorOverLifetime.Evaluate(lifeFraction) : startColor;
}

void RegisterRenderComponents() {
    static bool done = false;
    // Repeated calls return here, so any code that needs the types may call this first.
    if (done) return;
    done = true;
    using scene::ComponentRegistry;
    ComponentRegistry::Register<Renderer>("Renderer")
        .Field(
            "materials",
            [](Renderer& r, const assets::Json& v, assets::ReadContext& c) {
                std::vector<Renderer::MaterialPtr> list;
                assets::FieldTraits<std::vector<Renderer::MaterialPtr>>::Read(v, list, c);
                // Goes through the setter so that the ownership flags are resized along with the
                // list.
                r.sharedMaterials(std::move(list));
            },
            [](const Renderer& r, assets::WriteContext& w) {
                // Reads the field directly: materials() would copy the shared materials just to
                // write them.
                return assets::FieldTraits<std::vector<Renderer::MaterialPtr>>::Write(r.materials_, w);
            });
    ComponentRegistry::Register<MeshFilter>("MeshFilter")
        .Field("mesh", &MeshFilter::mesh)
        .Field("size", &MeshFilter::size)
        .Field("offset", &MeshFilter::offset);
    ComponentRegistry::Register<Animator>("Animator").Field("speed", &Animator::speed);
    ComponentRegistry::Register<PoseLayer>("PoseLayer")
        .Field(
            "weight",
            [](PoseLayer& p, const assets::Json& v, assets::ReadContext& c) {
                float x = p.weight_;
                assets::FieldTraits<float>::Read(v, x, c);
                // Written as a negated range test so that NaN fails too. Unlike the setter, a file
                // value outside the range is reported and the old weight stays.
                if (!(x >= 0.0f && x <= 1.0f)) c.Error("expected a number from 0 to 1");
                else p.weight_ = x;
            },
            [](const PoseLayer& p, assets::WriteContext&) { return assets::Json(p.weight_); });
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("startColor", &ParticleSystem::startColor);
}

}  // namespace platform::render

namespace platform::assets {

void FieldTraits<std::shared_ptr<render::Material>>::Read(const Json& value, std::shared_ptr<render::Material>& out,
                                                          ReadContext& context) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    if (!value.is_object()) {
        context.Error(std::string("expected a material object, got ") + JsonTypeName(value));
        return;
    }
    // The name is read before the other members because Material takes it in its constructor and
    // has no setter for it.
    std::string name = "Material";
    if (auto it = value.find("name"); it != value.end()) {
        ReadContext::Scope scope(context, "name");
        FieldTraits<std::string>::Read(*it, name, context);
    }
    auto material = std::make_shared<render::Material>(name);
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() == "name") continue;
        ReadContext::Scope scope(context, it.key());
        // The colour starts as white, the same value GetColor gives for a property that was not
        // set.
        render::Color c{1.0f};
        FieldTraits<render::Color>::Read(it.value(), c, context);
        material->SetColor(it.key(), c);
    }
    // Assigned last, so the early return for a value that is not an object leaves the caller's
    // pointer unchanged.
    out = std::move(material);
}

Json FieldTraits<std::shared_ptr<render::Material>>::Write(const std::shared_ptr<render::Material>& value,
                                                           WriteContext& context) {
    if (!value) return nullptr;
    Json o = Json::object();
    o["name"] = value->name();
    // Colours are the one kind of property written, matching Read, which takes each member other
    // than the name as a colour.
    for (const auto& [property, color] : value->colors())
        o[property] = FieldTraits<render::Color>::Write(color, context);
    return o;
}

}  // namespace platform::assets
