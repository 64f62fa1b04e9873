// Buying and upgrading shops.
#include <glm/geometric.hpp>

#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/time/time.h"

// One call is one payment step, refused for a unique, already owned or fully paid shop and for a
// unit with less than one piece.
void Unit::ShopBuy() {
    Shop* shop = _nowShop;
    if (!shop || shop->_unique || shop->_shopOwnerRef == this || shop->_payedAmount >= shop->_buyCost ||
        _NowResourse < 1)
        return;
    // A new payer first undoes one piece of the previous payer's progress.
    if (shop->_LastUnitOwnerStruct != this && shop->_payedAmount > 0) shop->_payedAmount -= 1;
    // Must follow the comparison above, which needs the previous payer.
    shop->_LastUnitOwnerStruct = this;
    shop->BuyingShop(_unitOwner);
    StartCoroutine(ShopPaymentRoutine(shop));
}

void Unit::ShopUpgrade() {
    Shop* shop = _nowShop;
    // The goal building has no floors to raise.
    if (!shop || shop->_castle) return;
    const float now = platform::time::Time::time();
    const platform::physics::Rigidbody* body = _rgb.get();
    // A unit without a body counts as standing still.
    const bool standingStill = !body || glm::length(body->velocity()) < 0.2f;
    if (now > _waitForUpgrade && _NowResourse > 0 && shop->_shopOwnerRef == this &&
        now > _lastTransferShop + _waitBetweenUpgrade && shop->_upgradeCost >= shop->_upgradeAmount &&
        !shop->_maxUpgrade() && standingStill) {
        shop->_upgrading = true;
        shop->_upgradeAmount += 1;
        _lastTransferShop = now;
        // Tested after the increment, so the piece that makes the amount equal the cost triggers
        // the construction in the same call.
        if (shop->_upgradeAmount == shop->_upgradeCost) shop->UpgradeConstruction();
        ChangeResourceUnit(-1);
    }
    // Also reached when the conditions above fail, so a unit without pieces ends the upgrading
    // state.
    if (_NowResourse <= 0) shop->_upgrading = false;
}

// The piece is taken before the wait, so the delay does not hold back the payment.
platform::time::Routine Unit::ShopPaymentRoutine(Shop* shop) {
    ChangeResourceUnit(-1);
    shop->_LastUnitOwnerStruct = this;
    co_await platform::time::WaitForSecondsRealtime{_delayTransferResourcesInShop};
}
