// Actions gathered before they are queued: star-port production in own mode, building hits in attack mode,
// and the battle log's pieces.
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/action_message.h"
#include "sources/gameAPI/protocol/channel_state.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/star_base_mode.h"

namespace gameAPI::protocol {

// Drops the gathered units without queuing them; flushStarPortProduction calls it once it has
// taken its own copy.
void resetProduction() { gChannel.production = PendingProduction{}; }

// Merges consecutive adds of one unit type at one star port into a single action: 2 and then 3
// units leave a count of 5. Calls with a zero count or outside own mode are ignored and still
// return true; false means bad arguments.
bool addStarPortProduction(int32_t starPortUID, int32_t unitType, int32_t count) {
    if (count == 0 || gChannel.mode != gameAPI::modeOwn) return true;
    if (unitType < 0 || unitType >= kNoUnitType || starPortUID <= 0) {
        ZEV_ASSERT(unitType < kNoUnitType && starPortUID > 0);
        return false;
    }
    PendingProduction& pending = gChannel.production;
    if (pending.starPortUID != starPortUID || pending.unitType != unitType) {
        // The previous pair must be queued before its fields are overwritten, or its units would
        // be lost.
        flushStarPortProduction();
        pending.starPortUID = starPortUID;
        pending.unitType = unitType;
        pending.count = 0;
        // The merged action carries the time of its first add; later adds change only the count.
        pending.timeOfFirstAdd = actionTime(0);
    }
    pending.count += count;
    return true;
}

void flushStarPortProduction() {
    // Copying and resetting first empties the pending slot on every path, including those that
    // queue nothing. A count that adds up to 0, such as 3 and then -3, is dropped.
    const PendingProduction pending = gChannel.production;
    resetProduction();
    if (pending.unitType >= kNoUnitType || pending.starPortUID == 0 || pending.count == 0) return;
    if (gChannel.mode != gameAPI::modeOwn) return;
    // Unit types count from 0 here but from 1 in the action, so type 0 is sent as 1.
    const ActionParam params[] = {
        ActionParam::makeInt("objUID", pending.starPortUID),
        ActionParam::makeInt("type", pending.unitType + 1),
        ActionParam::makeInt("value", pending.count),
    };
    addAction("star_port_production_add_unit", params, 3, pending.timeOfFirstAdd, false, true, false);
}

// Keeps one entry per building and sums its damage: hits of 10 and 15.5 become one action with
// 25.5.
bool addBuildingHit(int32_t buildingUID, double damage) {
    if (gChannel.mode != gameAPI::modeAttack) return true;
    auto hit = std::find_if(gChannel.hits.begin(), gChannel.hits.end(),
                            [&](const BuildingHit& entry) { return entry.uid == buildingUID; });
    if (hit == gChannel.hits.end())
        gChannel.hits.push_back(BuildingHit{buildingUID, damage, 0, 0});
    else
        hit->damage += damage;
    return true;
}

// Grabbed resources join an existing hit entry, so addBuildingHit must come first for that
// building, and again after flushBuildingHits has emptied the list.
bool addBuildingGrab(int32_t buildingUID, double titan, double energy) {
    if (gChannel.mode != gameAPI::modeAttack) return true;
    auto hit = std::find_if(gChannel.hits.begin(), gChannel.hits.end(),
                            [&](const BuildingHit& entry) { return entry.uid == buildingUID; });
    if (hit == gChannel.hits.end()) {
        ZEV_ASSERT(!"wtf?");
        return false;
    }
    hit->titan += titan;
    hit->energy += energy;
    return true;
}

void flushBuildingHits() {
    const std::vector<BuildingHit> hits = std::move(gChannel.hits);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before new hits
    // gather.
    gChannel.hits.clear();
    for (const BuildingHit& hit : hits) {
        const ActionParam params[] = {
            ActionParam::makeInt("buildingUID", hit.uid),
            ActionParam::makeDouble("damage", hit.damage),
            ActionParam::makeDouble("titan_grab_count", hit.titan),
            ActionParam::makeDouble("energy_grab_count", hit.energy),
        };
        addAction("building_hit", params, 4, 0, false, true, false);
    }
}

bool addAttackLog(const void* bytes, uint32_t size) {
    // Queued also after the session expired, never while disabled; the answer tells whether it was queued.
    if (gChannel.mode != gameAPI::modeAttack || gChannel.disabled || (!bytes && size > 0)) return false;
    game_logic::user_actions::StarBaseUserAction message;
    message.set_name("attack_log");
    message.set_time(static_cast<uint32_t>(actionTime(0)));
    // The index is taken only after the checks above, so a refused log uses up no number.
    message.set_action_index(gChannel.nextActionIndex++);
    auto* arg = message.add_args();
    arg->set_name("data");
    arg->set_data(bytes, size);
    addKeyValueMessage(gChannel.batch, "action", message);
    return true;
}

}  // namespace gameAPI::protocol
