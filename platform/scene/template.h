#pragma once
// Templates: an object hierarchy authored once in a JSON file and cloned many times
// (Scene::Instantiate). A template is an asset: Assets::Load<Template>("levels/level_01.json")
// loads it once; fields of components and configs name it by path.
//
// The template keeps an inert prototype of its hierarchy (built when it is loaded, which
// also validates every object, component and field): its objects are never woken or
// updated, belong to no scene, and can be read (names, fields of their components).

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/scene/scene.h"

namespace platform::scene {

class Template : public assets::Asset {
public:
    Template();
    ~Template() override;

    // The root object's name; clones carry it.
    const std::string& rootName() const;
    // The inert prototype's root.
    GameObject* prototype() const { return prototypeRoot_; }
    // The validated object description the clones are built from.
    const assets::Json& description() const { return description_; }

private:
    friend struct TemplateAccess;
    assets::Json description_;
    GameObject* prototypeRoot_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> prototypeObjects_;
};

// A template named by a component it carries on its root (a field like `LevelSchema
// levelSchema` pointing at a template): the template, plus typed access to the prototype's
// component. Scene::Instantiate(prefabRef, ...) returns the clone's component.
template <class T>
class PrefabRef {
public:
    PrefabRef() = default;
    explicit PrefabRef(const Template* t) : template_(t) {}
    const Template* get() const { return template_; }
    explicit operator bool() const { return template_ != nullptr; }
    // The component on the prototype's root (nullptr when empty or missing).
    T* prototype() const;
    bool operator==(const PrefabRef&) const = default;

private:
    const Template* template_ = nullptr;
};

template <class T>
T* PrefabRef<T>::prototype() const {
    return template_ && template_->prototype() ? template_->prototype()->template GetComponent<T>() : nullptr;
}

namespace detail {
void LogEmptyPrefab(const char* typeName);
}

template <class T>
T* Scene::Instantiate(const PrefabRef<T>& prefab, Transform* parent) {
    T* proto = prefab.prototype();
    if (!proto) {
        detail::LogEmptyPrefab(typeid(T).name());
        return nullptr;
    }
    return static_cast<T*>(InstantiateComponent(*proto, nullptr, nullptr, parent));
}

template <class T>
T* Scene::Instantiate(const PrefabRef<T>& prefab, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent) {
    T* proto = prefab.prototype();
    if (!proto) {
        detail::LogEmptyPrefab(typeid(T).name());
        return nullptr;
    }
    return static_cast<T*>(InstantiateComponent(*proto, &position, &rotation, parent));
}

template <class T>
T* Component::Instantiate(const PrefabRef<T>& prefab, Transform* parent) const {
    return scene() ? scene()->Instantiate(prefab, parent) : nullptr;
}

template <class T>
T* Component::Instantiate(const PrefabRef<T>& prefab, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent) const {
    return scene() ? scene()->Instantiate(prefab, position, rotation, parent) : nullptr;
}

}  // namespace platform::scene
