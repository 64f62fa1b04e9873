/*
 * Builds the analytics feature by adding its systems in a fixed order: general start-up and level
 * reactions, then the Kestro bootstrap and its listeners, then events and cleanup. The two
 * start-up systems receive only the analytic context, the others the whole Contexts.
 */
#include "adapters/analytics/analytic_group_systems.h"

#include "adapters/analytics/initialize_kestro_system.h"
#include "entity/analytic/analytic_cleanup_systems.h"
#include "entity/analytic/analytic_event_systems.h"
#include "entity/contexts.h"
#include "services/analytics/analytic_systems.h"
#include "services/analytics/kestro_systems.h"

namespace Core::Analytics {

AnalyticGroupSystems::AnalyticGroupSystems(Contexts* contexts) {
    Add<InitializeAnalyticsSystem>(contexts->analytic());
    Add<GameLevelStartReactSystem>(contexts);
    Add<GameLevelFinishWithWinReactSystem>(contexts);
    Add<GameLevelFinishWithLooseReactSystem>(contexts);
    // Added ahead of the Kestro listeners, so the bootstrap is constructed before them.
    Add<Kestro::InitializeKestroSystem>(contexts->analytic());
    Add<Kestro::KestroGameLevelStartEventListenerSystem>(contexts);
    Add<Kestro::KestroGameLevelFinishEventListenerSystem>(contexts);
    Add<AnalyticEventSystems>(contexts);
    Add<AnalyticCleanupSystems>(contexts);
}

}  // namespace Core::Analytics
