// Buying and upgrading shops.
#include "gameplay/structure.h"
#include "gameplay/unit.h"

void Unit::ShopBuy() {}
void Unit::ShopUpgrade() {}
platform::time::Routine Unit::ShopPaymentRoutine(Shop*) { co_return; }
