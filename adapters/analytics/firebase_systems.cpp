/*
 * Creates and registers the Firebase adapter, starts it, and records success as a flag on the
 * service entity. InitializingFirebaseCompleteSystem watches for that flag but takes no action on
 * it. The two systems treat a wrong context differently: the first stays idle, the second throws.
 */
#include "adapters/analytics/firebase_systems.h"

#include "adapters/analytics/firebase.h"
#include "core/debug/dbg.h"
#include "entity/analytic/analytic_matcher.h"

namespace Core::AnalyticsService::Firebase {

InitializeFirebaseSystem::InitializeFirebaseSystem(platform::ecs::IContext* context)
    : _contexts(dynamic_cast<AnalyticContext*>(context)) {
    if (!_contexts) return;
    service_ = std::make_unique<Adapters::FirebaseAnalytics::Firebase>();
    _contexts->SetFirebaseService(service_.get());
}

// Needs the complete Firebase type, which the .cpp includes.
InitializeFirebaseSystem::~InitializeFirebaseSystem() = default;

void InitializeFirebaseSystem::Initialize() {
    // Without the Analytic context there is no service to start.
    if (!_contexts || !_contexts->hasFirebaseService()) return;
    // Firebase completes synchronously, so the initialized flag is already set when this call
    // returns. Both callbacks capture this.
    _contexts->firebaseServiceEntity()->firebaseService()->value->Initialize(
        [this] { Complete(); }, [this](const std::string& reason) { Failed(reason); });
}

void InitializeFirebaseSystem::Complete() { _contexts->firebaseServiceEntity()->isFirebaseServiceInitialized(true); }

void InitializeFirebaseSystem::Failed(const std::string& /*reason*/) {
    Dbg::LogWarning("Firebase service initialized failed!");
}

namespace {
// A null context also ends in the exception, since dynamic_cast of null gives null.
AnalyticContext* RequireAnalytic(platform::ecs::IContext* context) {
    auto* analytic = dynamic_cast<AnalyticContext*>(context);
    if (!analytic)
        throw platform::ecs::EntityError("InitializingFirebaseCompleteSystem needs the Analytic context",
                                         "Construct it with Contexts::analytic().");
    return analytic;
}
}  // namespace

// RequireAnalytic runs in the base initializer, before _contexts is set, so the static_cast is
// reached only with a context of the right type.
InitializingFirebaseCompleteSystem::InitializingFirebaseCompleteSystem(platform::ecs::IContext* context)
    : platform::ecs::ReactiveSystem<AnalyticEntity>(RequireAnalytic(context),
                                                    AnalyticMatcher::FirebaseServiceInitialized()),
      _contexts(static_cast<AnalyticContext*>(context)) {}

// Accepts every collected entity without checking that the flag is still set.
bool InitializingFirebaseCompleteSystem::Filter(AnalyticEntity* /*entity*/) { return true; }

void InitializingFirebaseCompleteSystem::Execute(std::vector<AnalyticEntity*>& /*entities*/) {}

}  // namespace Core::AnalyticsService::Firebase
