// The castle hand-over of a character.
#include "gameplay/castle.h"
#include "gameplay/unit.h"

void Unit::CastleInteraction() {}
