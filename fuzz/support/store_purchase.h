#pragma once

// A purchase of the own base through the store stand-in: the purchase module and the store's purchase centre
// start as at the client's start-up, the module reads its catalogue from the purchases configuration, and the
// store takes the payment at once, so the module asks the game server to check the receipt. Nothing of it
// outlives stopStorePurchase.

namespace fuzz_support {

// Starts the store and buys the catalogue's item for the own base; false when the purchase did not start.
bool startStorePurchase(const char* itemName);
// Ends the purchase module and the store.
void stopStorePurchase();

}  // namespace fuzz_support
