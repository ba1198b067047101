/*
 * Gives each currency the lower-case word the payments journal prints in its log lines, and "?"
 * for other values.
 */
#include "sources/gameAPI/logic/payments/Currency.h"

namespace payments {

const char* currencyName(Currency currency) {
    switch (currency) {
        case cTitan: return "titan";
        case cEnergy: return "energy";
        case cAntimatter: return "antimatter";
        case cCrystals: return "crystals";
        case cExp: return "experience";
        default: return "?";
    }
}

}  // namespace payments
