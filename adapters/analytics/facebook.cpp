/*
 * Fills the analytics service interface with empty operations, so callers can use it like any
 * other service but receive neither callback.
 */
#include "adapters/analytics/facebook.h"

namespace Adapters::FacebookAnalytics {

void Facebook::Initialize(Complete /*complete*/, Failed /*failed*/) {}
void Facebook::ApplicationOnFocus(bool /*focus*/) {}
void Facebook::ApplicationOnPause(bool /*pause*/) {}
void Facebook::GameLevelStart(EventGameLevelParameters /*eventGameLevelParameters*/) {}
void Facebook::GameLevelFinish(EventGameLevelParameters /*eventGameLevelParameters*/) {}

}  // namespace Adapters::FacebookAnalytics
