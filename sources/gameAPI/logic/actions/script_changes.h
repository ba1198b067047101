#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/resources/resources.h"

namespace gameAPI {
class StarBase;
}

// The scripts' own changes of the base's means through their rows (StarBase and StarBaseHelper addResource,
// addCrystals, addAntimatter). Each is an entry of its own in the payments journal, standing as the script made
// it: one made inside an operation's callback is neither paid nor given back by that operation.
namespace script_changes {

bool addResource(gameAPI::StarBase& base, gameAPI::resources::ResourceType type, int32_t count);
bool addCrystals(gameAPI::StarBase& base, int32_t count, const char* reason);
bool addAntimatter(gameAPI::StarBase& base, int32_t count);

}  // namespace script_changes
