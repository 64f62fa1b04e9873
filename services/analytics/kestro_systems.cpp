/*
 * Delivers level-start and level-finish entities from the Analytic context to the analytics
 * service registered there. Each listener reacts to its own marker and runs its batch through
 * DeliverAndDestroy, which checks the parameters, looks up the service and hands it a record built
 * from the entity. The entity is destroyed whether or not that worked, so an event gets one
 * attempt and does not wait for a service that appears later.
 */
#include "services/analytics/kestro_systems.h"

#include <string>

#include "core/debug/dbg.h"
#include "entity/analytic/analytic_matcher.h"
#include "entity/event_game_level_parameters.h"
#include "services/analytics/analytics_service.h"

namespace Core::Analytics::Kestro {

namespace {

// Reads the components without testing them, so HasAllParameters must have passed. The arguments
// go by position, and neighbours such as time, progress and continue are all integers: swapping
// them would still compile.
Adapters::EventGameLevelParameters ToParameters(const AnalyticEntity* e) {
    return Adapters::EventGameLevelParameters(
        e->gameLevelNumber()->value, e->gameLevelName()->value, e->gameLevelCount()->value, e->gameLevelDiff()->value,
        e->gameLevelLoop()->value, e->gameLevelRandom()->value, e->gameLevelType()->value, e->gameLevelMode()->value,
        e->gameLevelResult()->value, e->gameLevelTime()->value, e->gameLevelProgress()->value,
        e->gameLevelContinueForAd()->value);
}

// The live service, or nullptr (with a warning) when none is registered.
IAnalyticsService* Service(Contexts* contexts, const char* system) {
    AnalyticContext* analytic = contexts->analytic();
    // A component that holds nullptr counts as no service.
    if (analytic->hasKestroService() && analytic->kestroService()->value) return analytic->kestroService()->value;
    Dbg::LogWarning(std::string(system) + ": no analytics service; the level event is dropped");
    return nullptr;
}

// Must cover every component that ToParameters reads.
bool HasAllParameters(const AnalyticEntity* e) {
    return e->hasGameLevelNumber() && e->hasGameLevelName() && e->hasGameLevelCount() && e->hasGameLevelDiff() &&
           e->hasGameLevelLoop() && e->hasGameLevelRandom() && e->hasGameLevelType() && e->hasGameLevelMode() &&
           e->hasGameLevelResult() && e->hasGameLevelTime() && e->hasGameLevelProgress() &&
           e->hasGameLevelContinueForAd();
}

// Delivers one event entity and destroys it. One destroyed meanwhile is skipped; one that
// lacks a parameter is destroyed undelivered.
template <class Deliver>
void DeliverAndDestroy(Contexts* contexts, AnalyticEntity* e, const char* system, Deliver deliver) {
    // Comes first, since a destroyed entity must be neither read nor destroyed again.
    if (!e->isEnabled()) return;
    if (!HasAllParameters(e)) {
        Dbg::LogWarning(std::string(system) + ": a level event lacks parameters; it is dropped");
    } else if (IAnalyticsService* service = Service(contexts, system)) {
        // The record is a value of its own, so it does not depend on the entity destroyed just
        // below.
        deliver(*service, ToParameters(e));
    }
    e->Destroy();
}

}  // namespace

KestroGameLevelStartEventListenerSystem::KestroGameLevelStartEventListenerSystem(Contexts* contexts)
    : platform::ecs::ReactiveSystem<AnalyticEntity>(contexts->analytic(), AnalyticMatcher::GameLevelStart()),
      _contexts(contexts) {}

// Lets everything through, because DeliverAndDestroy itself sorts out destroyed or incomplete
// entities.
bool KestroGameLevelStartEventListenerSystem::Filter(AnalyticEntity* /*entity*/) { return true; }

void KestroGameLevelStartEventListenerSystem::Execute(std::vector<AnalyticEntity*>& entities) {
    for (AnalyticEntity* e : entities)
        DeliverAndDestroy(_contexts, e, "KestroGameLevelStartEventListenerSystem",
                          [](IAnalyticsService& service, Adapters::EventGameLevelParameters record) {
                              // The lambda owns its record, so moving it on spares a copy of the
                              // strings.
                              service.GameLevelStart(std::move(record));
                          });
}

KestroGameLevelFinishEventListenerSystem::KestroGameLevelFinishEventListenerSystem(Contexts* contexts)
    : platform::ecs::ReactiveSystem<AnalyticEntity>(contexts->analytic(), AnalyticMatcher::GameLevelFinish()),
      _contexts(contexts) {}

bool KestroGameLevelFinishEventListenerSystem::Filter(AnalyticEntity* /*entity*/) { return true; }

// CreateEvent sets one marker per entity, so this listener and the start listener do not compete
// for the same one.
void KestroGameLevelFinishEventListenerSystem::Execute(std::vector<AnalyticEntity*>& entities) {
    for (AnalyticEntity* e : entities)
        DeliverAndDestroy(_contexts, e, "KestroGameLevelFinishEventListenerSystem",
                          [](IAnalyticsService& service, Adapters::EventGameLevelParameters record) {
                              service.GameLevelFinish(std::move(record));
                          });
}

}  // namespace Core::Analytics::Kestro
