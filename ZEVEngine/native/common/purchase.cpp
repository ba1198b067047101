#include "ZEVEngine/native/common/purchase.h"

namespace purchase {

void init() {}

void shutdown() {}

// No product is known before the purchase items are set up, so there is nothing to ask for yet.
void updateProductInfo() {}

}  // namespace purchase
