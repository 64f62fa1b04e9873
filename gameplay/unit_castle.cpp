// The castle hand-over of a character.
#include "gameplay/castle.h"
#include "gameplay/unit.h"
#include "platform/time/time.h"

void Unit::CastleInteraction() {
    Castle* castle = _nowCastle;
    if (!castle || _NowResourse < 1) return;
    const float now = platform::time::Time::time();
    // The timer belongs to the castle, so its visitors share one pace: with last 10 and delay 0.5,
    // transfers resume just after 10.5.
    if (now <= castle->_lastTimeTransfer + castle->_delayTransferResourcesInCastle) return;
    castle->_lastTimeTransfer = now;
    castle->AddResourceCastle(this);
}
