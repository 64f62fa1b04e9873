// The mission bookkeeping of a character: which mission runs, what follows a completed one,
// the weighted choice and the re-spreading of chances.
#include <algorithm>
#include <limits>

#include "core/debug/dbg.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/random/random.h"

namespace {

// PickWeightedMission uses this test both for the sum and for every turn, so the draw and its
// total cover the same entries.
bool IsCandidate(const ChoisePart& part) { return !part._isComplete && part._chance != 0.0f && part._baseMission; }

// Gives the first match in list order, or null. The pointer goes into the caller's vector, so do
// not keep it across a change of the list's size.
ChoisePart* FindEntry(std::vector<ChoisePart>& list, StateEnemy state, bool inProgress) {
    for (ChoisePart& part : list)
        if (part._state == state && part._inProgress == inProgress) return &part;
    return nullptr;
}

}  // namespace

// Odds follow the chances, which need not add up to 100; r runs from 0 to 1. With chances 30 and
// 10 and r = 0.8, t is 0.4 * 0.8 = 0.32. The first share, 0.3, is not above it, so 0.02 remains;
// that is below 0.1 and the second entry wins.
StateEnemy PickWeightedMission(const std::vector<ChoisePart>& list, float r) {
    float sum = 0.0f;
    // Last in list order, not lowest in chance. It is the answer when rounding, or r = 1, leaves t
    // at or above the final share.
    const ChoisePart* lastInList = nullptr;
    std::size_t count = 0;
    for (const ChoisePart& part : list)
        if (IsCandidate(part)) {
            sum += part._chance;
            lastInList = &part;
            ++count;
        }
    if (!lastInList) return StateEnemy::None;
    float t = sum / 100.0f * r;
    // Candidates by chance, highest first, list order among equals: each turn takes the best
    // one ordered after the previous turn's, so no sorted copy is needed.
    float previousChance = std::numeric_limits<float>::infinity();
    std::size_t previousIndex = 0;
    bool havePrevious = false;
    for (std::size_t turn = 0; turn < count; ++turn) {
        std::size_t best = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ChoisePart& part = list[i];
            if (!IsCandidate(part)) continue;
            // Chance first and index second make a strict order, so two entries of chance 20 are
            // visited one after the other and neither comes twice.
            const bool after =
                !havePrevious || part._chance < previousChance || (part._chance == previousChance && i > previousIndex);
            if (after && (best == list.size() || part._chance > list[best]._chance)) best = i;
        }
        if (best == list.size()) break;
        const float share = list[best]._chance / 100.0f;
        if (t < share) return list[best]._state;
        t -= share;
        previousChance = list[best]._chance;
        previousIndex = best;
        havePrevious = true;
    }
    return lastInList->_state;
}

StateEnemy Unit::SelectNewPriorityMission() {
    return PickWeightedMission(_choiseSettings, platform::random::Random::value());
}

// Any of the three flags gives false, even while the list holds a running entry for _nowState.
bool Unit::HaveMissionInProgress() const {
    if (_missionShop || _missionCaptureCastle || _missionUpgrdeCastle) return false;
    for (const ChoisePart& part : _choiseSettings)
        if (part._state == _nowState && part._inProgress) return true;
    return false;
}

void Unit::SetMissionInProgress() {
    if (ChoisePart* part = FindEntry(_choiseSettings, _nowState, false)) part->_inProgress = true;
}

void Unit::ResetAllProgressMisiion() {
    for (ChoisePart& part : _choiseSettings) part._inProgress = false;
}

// Closes the running mission of _nowState and starts its successor. Clearing _inProgress is what
// makes a repeated report stop at the null test, so it also happens for states that have no
// successor below.
void Unit::MissionCompleteResult() {
    ChoisePart* part = FindEntry(_choiseSettings, _nowState, true);
    if (!part) return;  // reported twice: completed once
    part->_inProgress = false;
    const GexaHelper* world = GexaHelper::_instance;
    const bool pieceOnIsland = world && world->HaveAllocateIsland(this);
    switch (_nowState) {
        case StateEnemy::FindResources:
            // With 3 pieces held and 5 needed the search goes on: on this island if
            // HaveAllocateIsland says yes, otherwise, or without a world, by a random move.
            if (_NowResourse >= _resultResorceNeeded) GetMeNewMisiion(StateEnemy::MoveToStartBildingPoint);
            else GetMeNewMisiion(pieceOnIsland ? StateEnemy::FindResources : StateEnemy::MoveToRandomGex);
            break;
        case StateEnemy::MoveToStartBildingPoint: GetMeNewMisiion(StateEnemy::BildingBridge); break;
        case StateEnemy::BildingBridge: {
            const Gexa* end = _endPointGexa;
            const bool aheadTouchesEnd = end && _ForwardGexaRay &&
                                         std::find(end->_gexaNeighbor.begin(), end->_gexaNeighbor.end(),
                                                   _ForwardGexaRay) != end->_gexaNeighbor.end();
            // The crossing is done when _ForwardGexaRay borders the end tile and no pieces are
            // left, or when NowGexaPlayerRay is the end tile itself.
            if (end && ((aheadTouchesEnd && _NowResourse <= 0) || NowGexaPlayerRay == end)) {
                Dbg::Log("Перешли на след остров");
                _nowIslandIndx += 1;
                _startPointGexa = nullptr;
                _endPointGexa = nullptr;
                GetMeNewMisiion(StateEnemy::MoveToResource);
            }
            // After a crossing this second start is refused: MoveToResource is running.
            if (world && _nowIslandIndx == world->_maxIndexIsland) GetMeNewMisiion(StateEnemy::MoveToFinish);
            else GetMeNewMisiion(StateEnemy::MoveToResource);
            break;
        }
        case StateEnemy::MoveToResource: GetMeNewMisiion(StateEnemy::FindResources); break;
        case StateEnemy::MoveToRandomGex:
            GetMeNewMisiion(pieceOnIsland ? StateEnemy::FindResources : StateEnemy::MoveToRandomGex);
            break;
        default: break;
    }
}

void Unit::CheckMissionCompleete() { MissionCompleteResult(); }

// Starts from the defaults, so repeated calls do not add up, then shares the chance of completed
// entries equally among the active ones. With 50, 30 and 20 and the first complete, freed is 50
// and active is 2, so the others become 55 and 45.
void Unit::PercentRecalculate() {
    // The shorter list sets the limit; entries beyond it keep the chance they had.
    const std::size_t n = std::min(_choiseSettings.size(), _defaultChoiseSettings.size());
    for (std::size_t i = 0; i < n; ++i) _choiseSettings[i]._chance = _defaultChoiseSettings[i]._chance;
    float active = 0.0f;
    float activeSum = 0.0f;
    float freed = 0.0f;
    for (const ChoisePart& part : _choiseSettings) {
        if (!part._isComplete && part._chance != 0.0f) {
            active += 1.0f;
            activeSum += part._chance;
        } else {
            freed += part._chance;
        }
    }
    // With no active entry there is nobody to spread to (and f / 0 would poison the list).
    if (active == 0.0f || !(activeSum / 100.0f < 1.0f)) return;
    for (ChoisePart& part : _choiseSettings)
        if (!part._isComplete) part._chance += freed / active;
}
