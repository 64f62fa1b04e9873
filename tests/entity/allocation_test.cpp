// Steady-state frames of the generated layer allocate nothing: flags, data replaces, the Game
// event and cleanup systems with a listener, a State any-event and a reactive system.
// This executable replaces the global operator new/delete to count allocations.

#include <gtest/gtest.h>

#include <vector>

#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "entity/game/game_matcher.h"
#include "entity/state/state_cleanup_systems.h"
#include "entity/state/state_event_systems.h"
#include "tests/platform/support/allocation_count.h"

namespace {

// Keeps only the newest value. It starts at -1, which no frame passes in, so a listener that was
// never called would show in the final check, and storing a plain int adds no allocation of its
// own to the counted frames.
class MoneyView : public IPlayerMoneyListener {
public:
    void OnPlayerMoney(GameEntity*, int value) override { last = value; }
    int last = -1;
};

class DefeatScreen : public IAnyDefeatListener {
public:
    void OnAnyDefeat(StateEntity*) override { ++opened; }
    int opened = 0;
};

class MoneyReactSystem : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit MoneyReactSystem(Contexts* contexts)
        : platform::ecs::ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::PlayerMoney()) {}
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;
    long total = 0;

protected:
    bool Filter(GameEntity* entity) override { return entity->hasPlayerMoney(); }
    // Declaring this overload hides the parameterless Execute of the base class; the
    // using-declaration above makes it callable again for the frame.
    void Execute(std::vector<GameEntity*>& entities) override {
        for (GameEntity* entity : entities) total += entity->playerMoney()->value;
    }
};

TEST(SteadyStateAllocationTest, FramesOnExistingEntitiesAllocateNothing) {
    Contexts contexts;
    GameEventSystems gameEvents(&contexts);
    GameCleanupSystems gameCleanup(&contexts);
    StateEventSystems stateEvents(&contexts);
    StateCleanupSystems stateCleanup(&contexts);
    MoneyReactSystem react(&contexts);

    GameContext* game = contexts.game();
    game->isStaticCurrentPlayerData(true);
    GameEntity* player = game->currentPlayerDataEntity();
    player->AddDataKey("playerData");
    player->AddPlayerMoney(0);
    MoneyView view;
    player->AddPlayerMoneyListener(&view);
    game->isStaticCurrentGame(true);
    GameEntity* current = game->currentGameEntity();

    StateContext* state = contexts.state();
    state->isStaticAppState(true);
    StateEntity* app = state->appStateEntity();
    DefeatScreen screen;
    state->CreateEntity()->AddAnyDefeatListener(&screen);

    // The order matters: the reactive and event systems have to run before the cleanup groups,
    // which take away the defeat, save and reward signals set at the top.
    auto frame = [&](int i) {
        current->isGameStarted(true);
        player->ReplacePlayerMoney(i);
        player->ReplacePlayerGameLevelProgress(0.5f);
        player->systemTriggerSaveData(true);
        // Cleanup removes this component at the end of the frame, so each call adds it afresh and
        // the counted frames cover adding as well as replacing.
        player->ReplaceAdsRewardResult(i % 2 == 0);
        app->transitionDefeat(true);
        react.Execute();
        gameEvents.Execute();
        stateEvents.Execute();
        gameCleanup.Cleanup();
        stateCleanup.Cleanup();
        // Cleanup does not take this flag, so it is cleared by hand; otherwise setting it in the
        // next frame would change nothing.
        current->isGameStarted(false);
        (void)game->currentGameEntity();
        (void)state->isStaticAppState();
    };

    // Warm-up: pools, buffers and groups reach their sizes.
    frame(1);
    frame(2);

    EXPECT_EQ(alloc_count::CountAllocations([&] {
                  for (int i = 3; i < 23; ++i) frame(i);
              }),
              0)
        << "heap allocations in 20 steady-state frames";
    EXPECT_EQ(view.last, 22);
    EXPECT_EQ(screen.opened, 22);
    // Frames 1 and 2 give 3, and frames 3 to 22 give 25 * 20 / 2 = 250, so the total is 253. A
    // frame handled twice or skipped would change it.
    EXPECT_EQ(react.total, 1 + 2 + (3 + 22) * 20 / 2);
    EXPECT_FALSE(app->transitionDefeat());
    EXPECT_FALSE(player->systemTriggerSaveData());
}

}  // namespace
