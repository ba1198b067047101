#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/resources/resources.h"

namespace payments {

// What a payment is made in: the three resources (in their own order) and the crystals; and the experience an
// operation grants.
enum Currency : int32_t {
    cTitan = gameAPI::resources::rtTitan,
    cEnergy = gameAPI::resources::rtEnergy,
    cAntimatter = gameAPI::resources::rtAntimatter,
    cCrystals = gameAPI::resources::numResourceTypes,
    cExp,
    numCurrencies,
};

inline Currency currencyOf(gameAPI::resources::ResourceType type) { return static_cast<Currency>(type); }

// "titan", "energy", "antimatter", "crystals", "experience".
const char* currencyName(Currency currency);

}  // namespace payments
