// The comparison rows on the generated Game context: its component count, its records, its
// flags and its unique entities. Run by hand in a release build.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ecs/per_unit.h"

#include "entity/game/game_context.h"
#include "entity/game/game_matcher.h"

namespace {

namespace ecs = platform::ecs;
using ecs_bench::PerUnit;

void BM_GameCreateTwoComponentsDestroy(benchmark::State& state) {
    GameContext ctx;
    for (auto _ : state) {
        GameEntity* e = ctx.CreateEntity();
        e->AddPosition(glm::vec3(1, 2, 3));
        // GLM's quaternion constructor takes w first, so this is the identity rotation.
        e->AddRotation(glm::quat(1, 0, 0, 0));
        e->Destroy();
        benchmark::DoNotOptimize(e);
    }
    // The whole create, add, add and destroy sequence is one unit, so this counter equals the time
    // of an iteration.
    PerUnit(state, "per_sequence", 1);
}
BENCHMARK(BM_GameCreateTwoComponentsDestroy);

void BM_GameAddReplaceRemove(benchmark::State& state) {
    GameContext ctx;
    // A count of n watches the first n matchers. With all eight, adding PlayerMoney to an entity
    // that has only Position makes it enter five groups. The AnyOf with Position already holds it,
    // and the two AllOf groups that need CurrentPlayerData or DataKey never match, yet they still
    // watch the changed component.
    const std::vector<ecs::Matcher> watching{
        GameMatcher::AllOf({GameComponentsLookup::PlayerMoney}),
        GameMatcher::AllOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::Position}),
        GameMatcher::AnyOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::DataKey}),
        GameMatcher::AnyOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::Position}),
        GameMatcher::AllOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::CurrentPlayerData}),
        GameMatcher::AnyOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::HashCode}),
        GameMatcher::AnyOf(
            {GameComponentsLookup::PlayerMoney, GameComponentsLookup::PlayerTotalScore, GameComponentsLookup::DataKey}),
        GameMatcher::AllOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::DataKey}),
    };
    // The argument may be at most 8, the number of matchers, since the index is not checked.
    for (int i = 0; i < state.range(0); ++i) ctx.GetGroup(watching[static_cast<std::size_t>(i)]);
    GameEntity* e = ctx.CreateEntity();
    // Added once, outside the timing, so that the groups over PlayerMoney and Position have their
    // other half throughout.
    e->AddPosition(glm::vec3(0));
    int v = 0;
    for (auto _ : state) {
        e->AddPlayerMoney(++v);
        e->ReplacePlayerMoney(++v);
        // Ends the pass with the entity as it began, without PlayerMoney, so the next pass can add
        // it again.
        e->RemovePlayerMoney();
    }
    PerUnit(state, "per_op", 3);
}
BENCHMARK(BM_GameAddReplaceRemove)->Arg(1)->Arg(4)->Arg(8);

// A one-frame flag with its shared record, watched by its group (as the cleanup system does).
void BM_GameFlagSetClear(benchmark::State& state) {
    GameContext ctx;
    ctx.GetGroup(GameMatcher::GameLevelCleanup());
    // This one entity is reused throughout, so the row holds no creation cost: setting the flag
    // puts it into the group and clearing it takes it out.
    GameEntity* e = ctx.CreateEntity();
    for (auto _ : state) {
        e->isGameLevelCleanup(true);
        e->isGameLevelCleanup(false);
    }
    PerUnit(state, "per_pair", 1);
}
BENCHMARK(BM_GameFlagSetClear);

void BM_GameIterateGroupTwoComponents(benchmark::State& state) {
    GameContext ctx;
    // Asked for before the entities exist, so the set-up fills the group as each AddRotation
    // completes a pair, and no membership changes while the loop is timed.
    auto* group = ctx.GetGroup(GameMatcher::AllOf({GameComponentsLookup::Position, GameComponentsLookup::Rotation}));
    for (int i = 0; i < state.range(0); ++i) {
        GameEntity* e = ctx.CreateEntity();
        e->AddPosition(glm::vec3(static_cast<float>(i)));
        e->AddRotation(glm::quat(1, 0, 0, 0));
    }
    float sum = 0;
    for (auto _ : state) {
        for (ecs::Entity* member : group->entitiesView()) {
            auto* e = static_cast<GameEntity*>(member);
            // Reading one field from each component makes the loop touch both records of every
            // member. The sum itself only keeps those reads from being optimised away.
            sum += e->position()->value.x + e->rotation()->value.w;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerUnit(state, "per_entity", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_GameIterateGroupTwoComponents)->Arg(10000);

// As the game's systems ask for the current game every frame, with the other unique entities
// and a few groups present.
void BM_GameUniqueLookup(benchmark::State& state) {
    GameContext ctx;
    // These flags are set on the context, not on an entity made here, and are never changed
    // afterwards, so every timed lookup meets the same state.
    ctx.isStaticCurrentGame(true);
    ctx.isStaticCurrentPlayerData(true);
    ctx.isStaticCurrentGameLevel(true);
    ctx.GetGroup(GameMatcher::AllOf({GameComponentsLookup::Position, GameComponentsLookup::Rotation}));
    for (auto _ : state) benchmark::DoNotOptimize(ctx.currentGameEntity());
    PerUnit(state, "per_lookup", 1);
}
BENCHMARK(BM_GameUniqueLookup);

// Triggered by Position and adding up x. The using declaration is needed because the override
// below would otherwise hide the base's Execute without arguments, which the benchmark calls.
struct PositionSum : ecs::ReactiveSystem<GameEntity> {
    explicit PositionSum(GameContext* ctx) : ecs::ReactiveSystem<GameEntity>(ctx, GameMatcher::Position()) {}
    using ecs::ReactiveSystem<GameEntity>::Execute;
    // Execute reads position() without a test, so only entities that still have it may pass.
    bool Filter(GameEntity* e) override { return e->hasPosition(); }
    void Execute(std::vector<GameEntity*>& entities) override {
        for (GameEntity* e : entities) sum += e->position()->value.x;
    }
    float sum = 0;
};

void BM_GameReactiveSystem(benchmark::State& state) {
    GameContext ctx;
    // Built before the entities so that it collects their first AddPosition, and declared after
    // the context so that it is destroyed before it.
    PositionSum sys(&ctx);
    std::vector<GameEntity*> entities;
    for (int i = 0; i < state.range(0); ++i) {
        entities.push_back(ctx.CreateEntity());
        entities.back()->AddPosition(glm::vec3(static_cast<float>(i)));
    }
    // Works off the entities collected during set-up, so the first timed run handles only its own
    // replacements.
    sys.Execute();
    float v = 0;
    for (auto _ : state) {
        // One new value per pass, written to every entity: the second pass stores (2, 2, 2) in
        // each, which adds 2 * 256 = 512 to the sum in the smaller row.
        v += 1;
        for (GameEntity* e : entities) e->ReplacePosition(glm::vec3(v));
        sys.Execute();
    }
    benchmark::DoNotOptimize(sys.sum);
    // Each unit covers one replacement and that entity's share of the system's run.
    PerUnit(state, "per_entity", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_GameReactiveSystem)->Arg(256)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
