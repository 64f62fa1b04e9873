// Fights, the knock-back arc and the contact rules of a character.
#include "gameplay/unit.h"

void Unit::OnCollisionEnter(const platform::physics::Collision&) {}
void Unit::OnCollisionStay(const platform::physics::Collision&) {}
void Unit::OnCollisionExit(const platform::physics::Collision&) {}
void Unit::StartPvp(Unit*, bool) {}
void Unit::EndPvp() {}
void Unit::StartImpulse() {}
platform::time::Routine Unit::ThrowRoutine() { co_return; }
void Unit::DropAllocateResources() {}
void Unit::Fremove() {}
