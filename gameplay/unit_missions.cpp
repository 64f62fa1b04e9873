// The mission bookkeeping of a character.
#include "gameplay/unit.h"

StateEnemy Unit::SelectNewPriorityMission() { return StateEnemy::None; }
bool Unit::HaveMissionInProgress() const { return false; }
void Unit::SetMissionInProgress() {}
void Unit::ResetAllProgressMisiion() {}
void Unit::MissionCompleteResult() {}
void Unit::CheckMissionCompleete() { MissionCompleteResult(); }
void Unit::PercentRecalculate() {}
