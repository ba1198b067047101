#pragma once

// The engine's in-app purchase facade.

namespace purchase {

void init();
void shutdown();
// Asks the store for the products' prices and titles unless they were already received.
void updateProductInfo();

}  // namespace purchase
