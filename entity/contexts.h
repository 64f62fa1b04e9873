#pragma once
// The registry of every context. One process-wide instance (sharedInstance) is built on first
// use; tests may build their own registries or drop the shared one.

#include <memory>
#include <vector>

#include "entity/advertisement/advertisement_context.h"
#include "entity/analytic/analytic_context.h"
#include "entity/audio/audio_context.h"
#include "entity/game/game_context.h"
#include "entity/input/input_context.h"
#include "entity/level/level_context.h"
#include "entity/state/state_context.h"
#include "entity/ui/ui_context.h"
#include "platform/ecs/ecs.h"

class Contexts {
public:
    // Name of the unique-key entity index over the HashCode component of Game and Ui.
    static constexpr const char* HashCode = "HashCode";

    // The shared registry, built on first read.
    static Contexts* sharedInstance();
    static void sharedInstance(std::unique_ptr<Contexts> value);
    // Destroys the shared registry (tests); the next read builds a new one.
    static void DestroySharedInstance();

    // Builds the contexts in order advertisement, analytic, audio, game, input, level, state,
    // ui, then adds the entity indices.
    Contexts();
    ~Contexts();
    Contexts(const Contexts&) = delete;
    Contexts& operator=(const Contexts&) = delete;

    AdvertisementContext* advertisement() const { return advertisement_.get(); }
    void advertisement(std::unique_ptr<AdvertisementContext> value) { advertisement_ = std::move(value); }
    AnalyticContext* analytic() const { return analytic_.get(); }
    void analytic(std::unique_ptr<AnalyticContext> value) { analytic_ = std::move(value); }
    AudioContext* audio() const { return audio_.get(); }
    void audio(std::unique_ptr<AudioContext> value) { audio_ = std::move(value); }
    GameContext* game() const { return game_.get(); }
    void game(std::unique_ptr<GameContext> value) { game_ = std::move(value); }
    InputContext* input() const { return input_.get(); }
    void input(std::unique_ptr<InputContext> value) { input_ = std::move(value); }
    LevelContext* level() const { return level_.get(); }
    void level(std::unique_ptr<LevelContext> value) { level_ = std::move(value); }
    StateContext* state() const { return state_.get(); }
    void state(std::unique_ptr<StateContext> value) { state_ = std::move(value); }
    UiContext* ui() const { return ui_.get(); }
    void ui(std::unique_ptr<UiContext> value) { ui_ = std::move(value); }

    // Every context, in construction order (a new list each call).
    std::vector<platform::ecs::IContext*> allContexts() const;
    // Resets every context of allContexts(), in that order.
    void Reset();

    // Adds the "HashCode" primary entity index to Game, then to Ui. Run by the constructor.
    void InitializeEntityIndices();

private:
    std::unique_ptr<AdvertisementContext> advertisement_;
    std::unique_ptr<AnalyticContext> analytic_;
    std::unique_ptr<AudioContext> audio_;
    std::unique_ptr<GameContext> game_;
    std::unique_ptr<InputContext> input_;
    std::unique_ptr<LevelContext> level_;
    std::unique_ptr<StateContext> state_;
    std::unique_ptr<UiContext> ui_;
};
