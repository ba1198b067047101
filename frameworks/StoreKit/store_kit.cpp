/*
 * Writes the currency symbol and two decimals: "$" and 4.5 give "$4.50".
 */
#include "frameworks/StoreKit/store_kit.h"

#include <cstdio>

namespace storekit {

std::string formatPrice(const Product& product) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s%.2f", product.currencySymbol.c_str(), product.price);
    return text;
}

}  // namespace storekit
