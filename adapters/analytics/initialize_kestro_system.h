#pragma once
// The publisher's analytics bootstrap: it makes its adapter, Kestro, while the tree is built
// and starts it in the initialize pass.

#include <memory>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Adapters::KestroAnalytics {
class Kestro;
}

namespace Core::Analytics::Kestro {

class InitializeKestroSystem final : public platform::ecs::IInitializeSystem {
public:
    // Registers a new adapter as the context's KestroService (EntityError when one is set).
    explicit InitializeKestroSystem(AnalyticContext* context);
    ~InitializeKestroSystem() override;
    void Initialize() override;

private:
    AnalyticContext* _contexts;
    // Owned here; the KestroService component holds it for the life of the tree.
    std::unique_ptr<Adapters::KestroAnalytics::Kestro> service_;
};

}  // namespace Core::Analytics::Kestro
