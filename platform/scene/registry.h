#pragma once
// The component registry: scene components that scene and template files can name.
//
//   ComponentRegistry::Register<Gexa>("Gexa")
//       .Field("_costCapture", &Gexa::_costCapture)
//       .Field("_scaleTarget", &Gexa::_scaleTarget)      // Ref<Transform>
//       .Field("_resourcePrefab", &Gexa::_resourcePrefab); // PrefabRef<AllocateRes>
//
// Register every type before the first file is loaded; a derived component inherits the
// fields of a registered base with .Base<B>(). Only registered components can be created
// from files or cloned from live objects.
//
// Field types added to those of platform/assets/types.h:
//   Ref<GameObject>, Ref<Transform>, Ref<AnyComponent>
//       {"ref": "id"} names the object with that "id" in the same file; for a component
//       reference the object's first component of that type is taken, or the one at
//       {"ref": "id", "component": N} (its index in the object's component list, the
//       Transform being 0). null leaves it empty.
//   const Template*, PrefabRef<T>     a template's path ("templates/shop.json"); for
//                                     PrefabRef<T> the template's root must carry a T
//   glm::quat                         Euler angles in degrees [x, y, z], or [x, y, z, w]

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/assets/types.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"

namespace platform::scene {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static assets::TypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from platform::scene::Component");
        static_assert(std::is_default_constructible_v<T>, "registered components are default constructible");
        return assets::TypeBuilder<T>(
            Add(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); }));
    }

    static assets::TypeInfo& Add(std::string name, std::type_index type, Factory factory);
    // nullptr when unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool IsRegistered(std::string_view name);
    // The registered type of a component object (its dynamic type), or nullptr.
    static const assets::TypeInfo* TypeOf(const Component& component);
    static std::vector<std::string> names();
};

// Makes the asset database load templates ("object" files). Creating a Scene, loading a scene
// file and reading a template field call it; call it yourself only to load templates before
// any scene exists.
void InstallTemplateLoader();

namespace detail {
std::string BindReference(Object* target, const std::function<bool(Object*)>& accept, const std::type_info& wanted,
                          const std::function<void(Object*)>& assign);
const Template* ReadTemplatePath(const assets::Json& value, assets::ReadContext& context,
                                 const std::function<std::string(const Template&)>& check);
void ReadQuaternion(const assets::Json& value, glm::quat& out, assets::ReadContext& context);
// The registered name of a type, or its C++ name.
std::string TypeName(const std::type_info& type);
}  // namespace detail

}  // namespace platform::scene

namespace platform::assets {

template <class T>
struct FieldTraits<scene::Ref<T>> {
    static void Read(const Json& value, scene::Ref<T>& out, ReadContext& context) {
        if (value.is_null()) {
            out.reset();
            return;
        }
        if (!value.is_object() || (!value.contains("ref") && !value.contains("external"))) {
            context.Error(std::string("expected a reference {\"ref\": \"id\"} or null, got ") + JsonTypeName(value));
            return;
        }
        scene::Ref<T>* slot = &out;
        context.DeferReference(value, [slot](scene::Object* target) {
            return scene::detail::BindReference(
                target, [](scene::Object* o) { return dynamic_cast<T*>(o) != nullptr; }, typeid(T),
                [slot](scene::Object* o) { slot->reset(dynamic_cast<T*>(o)); });
        });
    }
    static Json Write(const scene::Ref<T>& value, WriteContext& context) {
        return value.get() ? context.WriteReference(value.get()) : Json(nullptr);
    }
};

template <>
struct FieldTraits<const scene::Template*> {
    static void Read(const Json& value, const scene::Template*& out, ReadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        if (const scene::Template* t = scene::detail::ReadTemplatePath(value, context, {})) out = t;
    }
    static Json Write(const scene::Template* value, WriteContext&) {
        return value ? Json(value->path()) : Json(nullptr);
    }
};

template <class T>
struct FieldTraits<scene::PrefabRef<T>> {
    static void Read(const Json& value, scene::PrefabRef<T>& out, ReadContext& context) {
        if (value.is_null()) {
            out = scene::PrefabRef<T>();
            return;
        }
        const scene::Template* t = scene::detail::ReadTemplatePath(value, context, [](const scene::Template& tpl) {
            return scene::PrefabRef<T>(&tpl).prototype()
                       ? std::string()
                       : "the template's root has no " + scene::detail::TypeName(typeid(T));
        });
        if (t) out = scene::PrefabRef<T>(t);
    }
    static Json Write(const scene::PrefabRef<T>& value, WriteContext&) {
        return value ? Json(value.get()->path()) : Json(nullptr);
    }
};

template <>
struct FieldTraits<glm::quat> {
    static void Read(const Json& value, glm::quat& out, ReadContext& context) {
        scene::detail::ReadQuaternion(value, out, context);
    }
    static Json Write(const glm::quat& q, WriteContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};

}  // namespace platform::assets
