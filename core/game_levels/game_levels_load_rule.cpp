/*
 * Maps a level index to a template: an index inside the list is used directly, a larger one gets a
 * random draw without replacement. _loopedGameLevels stays fixed after construction, while
 * _availableIndexes shrinks with each draw and is refilled when empty. With three levels of which
 * 1 and 2 are reusable, asked in order, index 3 draws one of them, index 4 gets the other and
 * index 5 starts a new cycle.
 */
#include "core/game_levels/game_levels_load_rule.h"

#include <stdexcept>

#include "core/debug/dbg.h"
#include "platform/random/random.h"

namespace Services::GameLevelsLoadRule {

RandomLoopedChainGameLevelsLoadRule::RandomLoopedChainGameLevelsLoadRule(
    std::vector<Core::GameLevels::GameLevel> gameLevels)
    : _gameLevels(std::move(gameLevels)), _gameLevelsCount(static_cast<int>(_gameLevels.size())) {
    if (_gameLevels.empty())
        throw std::invalid_argument(
            "RandomLoopedChainGameLevelsLoadRule: the level list is empty, add levels to GameLevelsConfig.gameLevels");
    for (int i = 0; i < _gameLevelsCount; ++i)
        if (_gameLevels[i].Reusable()) _loopedGameLevels.push_back(i);
    if (_loopedGameLevels.empty()) {
        Dbg::LogError(
            "RandomLoopedChainGameLevelsLoadRule: no level is marked reusable, every level of the list is reused");
        for (int i = 0; i < _gameLevelsCount; ++i) _loopedGameLevels.push_back(i);
    }
    _availableIndexes = _loopedGameLevels;
}

Core::GameLevels::LevelSchema* RandomLoopedChainGameLevelsLoadRule::GetNextLevel(int currentIndex) {
    if (currentIndex < 0)
        throw std::out_of_range("RandomLoopedChainGameLevelsLoadRule.GetNextLevel() currentIndex out of bounds!");
    if (currentIndex < _gameLevelsCount) return _gameLevels[currentIndex].LevelSchema();
    // Only the latest draw is remembered. The initial -1 cannot match here, since negative indexes
    // have thrown already.
    if (currentIndex == _lastRequestedIndex) return _gameLevels[_lastReturnedRandomIndex].LevelSchema();

    if (_availableIndexes.empty()) _availableIndexes = _loopedGameLevels;  // a new cycle
    const int n = static_cast<int>(_availableIndexes.size());
    const int position = n >= 2 ? platform::random::Random::Range(0, n) : 0;
    const int taken = _availableIndexes[position];
    if (n < 2) {
        _availableIndexes.clear();
    } else {
        _availableIndexes.erase(_availableIndexes.begin() + position);
    }
    // Stored before the template lookup, so when that throws, a repeated request meets the same
    // entry without using up another draw.
    _lastRequestedIndex = currentIndex;
    _lastReturnedRandomIndex = taken;
    return _gameLevels[taken].LevelSchema();
}

}  // namespace Services::GameLevelsLoadRule
