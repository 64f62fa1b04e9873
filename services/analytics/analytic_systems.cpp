/*
 * Turns state changes into Analytic entities: one for a level start, win or loss, and one for each
 * focus or pause change of the application. A level reaction finds the player-data entity, reads
 * what it needs through ReadPlayerValues, takes the remaining values from the placeholder map
 * through FromDummy, and has CreateEvent build the entity. When the player entity or a needed
 * value is missing, no entity is created. Focus and pause skip this path: their subscribed
 * callbacks create the entities directly.
 */
#include "services/analytics/analytic_systems.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/debug/dbg.h"
#include "entity/event_game_level_parameters.h"
#include "entity/game/game_matcher.h"
#include "entity/state/state_matcher.h"

namespace Core::Analytics {

// ---------------------------------------------------------------------------------------
// Focus and pause

InitializeAnalyticsSystem::InitializeAnalyticsSystem(AnalyticContext* context) : _context(context) {}

InitializeAnalyticsSystem::~InitializeAnalyticsSystem() {
    // Without a finished Initialize the ids are still 0 and stand for no subscription made here.
    if (!subscribed_) return;
    GameCore::AppFocus.Unsubscribe(focusId_);
    GameCore::AppPause.Unsubscribe(pauseId_);
}

void InitializeAnalyticsSystem::Initialize() {
    // A second round would overwrite both ids, and the first subscriptions could then no longer be
    // removed.
    if (subscribed_) return;
    AnalyticContext* context = _context;
    focusId_ = GameCore::AppFocus.Subscribe(
        [context](bool hasFocus) { context->CreateEntity()->AddApplicationFocusEngineEvent(hasFocus); });
    pauseId_ = GameCore::AppPause.Subscribe(
        [context](bool pauseStatus) { context->CreateEntity()->AddApplicationPauseEngineEvent(pauseStatus); });
    subscribed_ = true;
}

// ---------------------------------------------------------------------------------------
// Level events

namespace {

using Adapters::EventParameterMap;

// The key must be present and hold the requested type: the result of Find is dereferenced
// directly, and std::get throws on another type. The two helpers below ask the same.
const std::string& DummyText(const EventParameterMap& dummy, std::string_view key) {
    return std::get<std::string>(*dummy.Find(key));
}
int32_t DummyInt(const EventParameterMap& dummy, std::string_view key) { return std::get<int32_t>(*dummy.Find(key)); }
bool DummyBool(const EventParameterMap& dummy, std::string_view key) { return std::get<bool>(*dummy.Find(key)); }

// The player-data values an event reads. A missing one means the data is not ready (or is
// broken): the event is dropped with a warning rather than sent with invented values.
struct PlayerValues {
    int32_t level = 0;
    int32_t count = 0;
    int32_t loop = 0;
    int32_t playTime = 0;
    float progress = 0.0f;
};

// Bit flags for the values needed beyond level and count, which are read in any case; hence kStart
// is 0. A win passes kFinish | kLoop = 3, a loss kFinish = 1.
enum Needs : unsigned { kStart = 0, kFinish = 1, kLoop = 2 };

// Tests every needed component before writing, so on false `out` is untouched. The warning names
// only the first one missing. Values that were not asked for keep their defaults.
bool ReadPlayerValues(GameEntity* player, unsigned needs, const char* system, PlayerValues& out) {
    const char* missing = nullptr;
    if (!player->hasPlayerCurrentGameLevel()) missing = "PlayerCurrentGameLevel";
    else if (!player->hasPlayerGameLevelCount()) missing = "PlayerGameLevelCount";
    else if ((needs & kFinish) && !player->hasPlayerGameLevelPlayTime()) missing = "PlayerGameLevelPlayTime";
    else if ((needs & kFinish) && !player->hasPlayerGameLevelProgress()) missing = "PlayerGameLevelProgress";
    else if ((needs & kLoop) && !player->hasPlayerGameLevelLoop()) missing = "PlayerGameLevelLoop";
    if (missing) {
        Dbg::LogWarning(std::string(system) + ": the player data has no " + missing + "; the level event is not sent");
        return false;
    }
    out.level = player->playerCurrentGameLevel()->value;
    out.count = player->playerGameLevelCount()->value;
    if (needs & kFinish) {
        out.playTime = player->playerGameLevelPlayTime()->value;
        out.progress = player->playerGameLevelProgress()->value;
    }
    if (needs & kLoop) out.loop = player->playerGameLevelLoop()->value;
    return true;
}

// Gathers a whole event before any entity exists, so an early return leaves no half-built one
// behind. `start` picks the marker; the other twelve fields become the parameters.
struct EventValues {
    bool start = false;
    int32_t number = 0;
    std::string name;
    int32_t count = 0;
    std::string diff;
    int32_t loop = 0;
    bool random = false;
    std::string type;
    std::string mode;
    std::string result;
    int32_t time = 0;
    int32_t progress = 0;
    int32_t continueForAd = 0;
};

// The listeners react to the marker and drop an event that lacks any of the twelve parameters, so
// a new parameter must be added here as well as there.
void CreateEvent(AnalyticContext* context, const EventValues& v) {
    AnalyticEntity* e = context->CreateEntity();
    if (v.start) e->isGameLevelStart(true);
    else e->isGameLevelFinish(true);
    e->AddGameLevelNumber(v.number);
    e->AddGameLevelName(v.name);
    e->AddGameLevelCount(v.count);
    e->AddGameLevelDiff(v.diff);
    e->AddGameLevelLoop(v.loop);
    e->AddGameLevelRandom(v.random);
    e->AddGameLevelType(v.type);
    e->AddGameLevelMode(v.mode);
    e->AddGameLevelResult(v.result);
    e->AddGameLevelTime(v.time);
    e->AddGameLevelProgress(v.progress);
    e->AddGameLevelContinueForAd(v.continueForAd);
}

// The values every event takes from the placeholders.
EventValues FromDummy(const EventParameterMap& dummy) {
    EventValues v;
    v.name = DummyText(dummy, "level_name");
    v.diff = DummyText(dummy, "level_diff");
    // Only a stand-by value for a win, which puts the player's own loop count in its place.
    v.loop = DummyInt(dummy, "level_loop");
    v.random = DummyBool(dummy, "level_random");
    v.type = DummyText(dummy, "level_type");
    v.mode = DummyText(dummy, "game_mode");
    return v;
}

void CreateFinishEvent(AnalyticContext* context, GameEntity* player, bool win, const char* system) {
    PlayerValues p;
    if (!ReadPlayerValues(player, kFinish | (win ? kLoop : 0u), system, p)) return;
    const auto dummy = Adapters::EventGameLevelParameters().Dummy();
    EventValues v = FromDummy(*dummy);
    v.start = false;
    v.number = p.level;
    v.count = p.count;
    // A loss does not ask for the loop count, so it keeps the placeholder and is still sent when
    // the player data has none.
    if (win) v.loop = p.loop;
    // This text goes out as the event's result, so its spelling is part of the reported data.
    v.result = win ? "win" : "loose";
    v.time = p.playTime;
    v.progress = ProgressPercent(p.progress);
    v.continueForAd = DummyInt(*dummy, "continue");
    CreateEvent(context, v);
}

}  // namespace

int32_t ProgressPercent(float progress) {
    // For example, 0.756 gives about 75.6 and so 75, not 76; a level at 0.999 still reports 99.
    const float product = progress * 100.0f;
    // Tested first, because NaN would fail both range comparisons below and reach the integer
    // cast, which is undefined for it.
    if (std::isnan(product)) return 0;
    // Compared in double: every int32 bound is exact there.
    const double truncated = std::trunc(static_cast<double>(product));
    // Casting a value outside the int32 range is undefined, so it is clamped: a progress of 3e7
    // gives 3e9, above 2147483647, and returns the maximum. Positive infinity ends here too.
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

// AnyOf admits an entity with just one of these five components, so being in the group does not
// prove that the others are there; ReadPlayerValues still has to test each.
GameLevelEventReactSystem::GameLevelEventReactSystem(Contexts* contexts, const platform::ecs::Matcher& trigger)
    : platform::ecs::ReactiveSystem<StateEntity>(contexts->state(), trigger),
      _analyticContext(contexts->analytic()),
      _playerGameDataGroup(contexts->game()->GetGroup(
          platform::ecs::Matcher::AnyOf({&GameMatcher::CurrentPlayerData(), &GameMatcher::PlayerCurrentGameLevel(),
                                         &GameMatcher::PlayerGameLevelCount(), &GameMatcher::PlayerGameLevelProgress(),
                                         &GameMatcher::PlayerGameLevelPlayTime()}))) {}

// Nothing is filtered, and the Execute methods ignore the list: a run makes at most one event,
// however many state entities were collected.
bool GameLevelEventReactSystem::Filter(StateEntity* /*entity*/) { return true; }

GameEntity* GameLevelEventReactSystem::GetPlayerDataEntity() {
    const auto& members = _playerGameDataGroup->entitiesView();
    if (members.empty()) return nullptr;
    // Takes the first member; if several entities match, the others are not looked at.
    return static_cast<GameEntity*>(members.front());
}

GameLevelStartReactSystem::GameLevelStartReactSystem(Contexts* contexts)
    : GameLevelEventReactSystem(contexts, StateMatcher::Game()) {}

void GameLevelStartReactSystem::Execute(std::vector<StateEntity*>& /*entities*/) {
    GameEntity* player = GetPlayerDataEntity();
    if (!player) return;
    PlayerValues p;
    if (!ReadPlayerValues(player, kStart, "GameLevelStartReactSystem", p)) return;
    const auto dummy = Adapters::EventGameLevelParameters().Dummy();
    // The loop count stays the placeholder, since kStart does not ask for the player's.
    EventValues v = FromDummy(*dummy);
    v.start = true;
    v.number = p.level;
    v.count = p.count;
    v.result = "start";
    v.time = 0;
    v.progress = 0;
    v.continueForAd = 0;
    CreateEvent(_analyticContext, v);
}

GameLevelFinishWithWinReactSystem::GameLevelFinishWithWinReactSystem(Contexts* contexts)
    : GameLevelEventReactSystem(contexts, StateMatcher::Victory()) {}

// Needs the most player data of the three reactions: without a loop count the win is not reported.
void GameLevelFinishWithWinReactSystem::Execute(std::vector<StateEntity*>& /*entities*/) {
    if (GameEntity* player = GetPlayerDataEntity())
        CreateFinishEvent(_analyticContext, player, true, "GameLevelFinishWithWinReactSystem");
}

GameLevelFinishWithLooseReactSystem::GameLevelFinishWithLooseReactSystem(Contexts* contexts)
    : GameLevelEventReactSystem(contexts, StateMatcher::Defeat()) {}

void GameLevelFinishWithLooseReactSystem::Execute(std::vector<StateEntity*>& /*entities*/) {
    if (GameEntity* player = GetPlayerDataEntity())
        CreateFinishEvent(_analyticContext, player, false, "GameLevelFinishWithLooseReactSystem");
}

}  // namespace Core::Analytics
