/*
 * Keeps the shared registry and builds the eight contexts, then gives the game and ui contexts an
 * index keyed by hash code. The getter, the setter and the destroy call work on one static slot,
 * which the getter fills when it is empty. The contexts must exist before the indices are added,
 * since each index is built on a group of its context.
 */
#include "entity/contexts.h"

#include "entity/game/game_matcher.h"
#include "entity/ui/ui_matcher.h"

namespace {

std::unique_ptr<Contexts>& SharedSlot() {
    static std::unique_ptr<Contexts> instance;
    return instance;
}

// The key is read from the record each time the index is told of a change, so a replace
// moves the entity to its new key.
template <class TEntity>
long long HashCodeKey(platform::ecs::Entity* entity, platform::ecs::IComponent* component) {
    // A component handed in by the caller takes precedence; with null the key comes from the
    // component the entity holds now.
    if (component != nullptr) return static_cast<Core::Common::HashCodeComponent*>(component)->value;
    return static_cast<TEntity*>(entity)->hashCode()->value;
}

}  // namespace

Contexts* Contexts::sharedInstance() {
    auto& slot = SharedSlot();
    if (!slot) slot = std::make_unique<Contexts>();
    return slot.get();
}

// The former registry is destroyed with its contexts, so pointers taken from it dangle. Passing
// null empties the slot, and the next read builds a new registry.
void Contexts::sharedInstance(std::unique_ptr<Contexts> value) { SharedSlot() = std::move(value); }

void Contexts::DestroySharedInstance() { SharedSlot().reset(); }

Contexts::Contexts()
    : advertisement_(std::make_unique<AdvertisementContext>()),
      analytic_(std::make_unique<AnalyticContext>()),
      audio_(std::make_unique<AudioContext>()),
      game_(std::make_unique<GameContext>()),
      input_(std::make_unique<InputContext>()),
      level_(std::make_unique<LevelContext>()),
      state_(std::make_unique<StateContext>()),
      ui_(std::make_unique<UiContext>()) {
    InitializeEntityIndices();
}

Contexts::~Contexts() = default;

std::vector<platform::ecs::IContext*> Contexts::allContexts() const {
    return {advertisement_.get(), analytic_.get(), audio_.get(), game_.get(),
            input_.get(),         level_.get(),    state_.get(), ui_.get()};
}

void Contexts::Reset() {
    for (platform::ecs::IContext* context : allContexts()) {
        // A context setter may have stored null, and allContexts() still lists that entry.
        if (context != nullptr) context->Reset();
    }
}

void Contexts::InitializeEntityIndices() {
    game_->AddEntityIndex(std::make_unique<platform::ecs::PrimaryEntityIndex<GameEntity>>(
        HashCode, game_->GetGroup(GameMatcher::HashCode()), &HashCodeKey<GameEntity>));
    ui_->AddEntityIndex(std::make_unique<platform::ecs::PrimaryEntityIndex<UiEntity>>(
        HashCode, ui_->GetGroup(UiMatcher::HashCode()), &HashCodeKey<UiEntity>));
}
