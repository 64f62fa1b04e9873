#pragma once
// The entry object: placed once in the start scene, it is the only driver of the systems.
//
//   scene load (Awake)   load the config catalogs, cache ColorConfig, take the shared
//                        Contexts, build the root group (every system constructor runs here)
//   before frame 1       the initialize pass
//   every frame          the execute pass, then the cleanup pass
//   destroyed            the tear-down pass
// When a creation step throws, no system tree exists and the passes do nothing; the error
// is in the log. The root group itself (GameCoreSystems) is the composition root's: it
// hands GameCore the function that builds it, so the core knows no feature above it.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ecs/ecs.h"
#include "platform/scene/scene.h"

class Contexts;
class ColorConfig;

namespace Core {

// A static multicast callback list. Subscribing returns an id to unsubscribe with.
template <class... Args>
class StaticEvent {
public:
    using Callback = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Subscribe(Callback callback) {
        const Id id = nextId_++;
        callbacks_.emplace_back(id, std::move(callback));
        return id;
    }
    void Unsubscribe(Id id) {
        for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
            if (it->first == id) {
                callbacks_.erase(it);
                return;
            }
        }
    }
    bool empty() const { return callbacks_.empty(); }
    std::size_t size() const { return callbacks_.size(); }
    void Clear() { callbacks_.clear(); }
    // Calls a snapshot, so callbacks may subscribe or unsubscribe while being called.
    void Invoke(Args... args) const {
        if (callbacks_.empty()) return;
        const auto snapshot = callbacks_;
        for (const auto& entry : snapshot) entry.second(args...);
    }

private:
    std::vector<std::pair<Id, Callback>> callbacks_;
    Id nextId_ = 1;
};

class GameCore : public platform::scene::Component {
public:
    using OnAppFocus = std::function<void(bool hasFocus)>;
    using OnAppPause = std::function<void(bool pauseStatus)>;
    using RootSystemsFactory = std::function<std::unique_ptr<platform::ecs::Systems>(Contexts*)>;

    // The colour config, cached at creation for the gameplay world.
    inline static ColorConfig* _colorConfig = nullptr;
    inline static StaticEvent<bool> AppFocus;
    inline static StaticEvent<bool> AppPause;

    explicit GameCore(RootSystemsFactory buildRootSystems);
    ~GameCore() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;

    // The root group, or nullptr when the creation failed (or after destruction).
    platform::ecs::Systems* gameCoreSystems() const { return _gameCoreSystems.get(); }
    Contexts* contexts() const { return _contexts; }

private:
    RootSystemsFactory buildRootSystems_;
    Contexts* _contexts = nullptr;
    std::unique_ptr<platform::ecs::Systems> _gameCoreSystems;
};

}  // namespace Core
