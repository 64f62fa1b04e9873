#pragma once
// Which level template serves a level index: the listed levels in order, then the reusable
// ones drawn at random, each once per cycle; asking again for the index served last gives
// the same level (a restart replays it).

#include <vector>

#include "core/game_levels/level_schema.h"

namespace Services::GameLevelsLoadRule {

class IGameLevelsLoadRule {
public:
    virtual ~IGameLevelsLoadRule() = default;
    virtual Core::GameLevels::LevelSchema* GetNextLevel(int currentIndex) = 0;
};

class RandomLoopedChainGameLevelsLoadRule : public IGameLevelsLoadRule {
public:
    // Throws std::invalid_argument for an empty list. A list without reusable entries reuses
    // every entry (logged once as an error), so indexes past the list still get a level.
    explicit RandomLoopedChainGameLevelsLoadRule(std::vector<Core::GameLevels::GameLevel> gameLevels);

    // Throws std::out_of_range for a negative index; an entry without a template throws
    // "GameLevel does not contain reference to LevelSchema!" when it is chosen.
    Core::GameLevels::LevelSchema* GetNextLevel(int currentIndex) override;

    const std::vector<int>& loopedGameLevels() const { return _loopedGameLevels; }
    const std::vector<int>& availableIndexes() const { return _availableIndexes; }

private:
    std::vector<Core::GameLevels::GameLevel> _gameLevels;
    std::vector<int> _loopedGameLevels;
    int _gameLevelsCount = 0;
    std::vector<int> _availableIndexes;
    int _lastRequestedIndex = -1;
    int _lastReturnedRandomIndex = 0;
};

}  // namespace Services::GameLevelsLoadRule
