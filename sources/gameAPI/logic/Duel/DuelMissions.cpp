/*
 * Logs a reported mission action's type and value, without touching the base passed in.
 */
#include "sources/gameAPI/logic/Duel/DuelMissions.h"

#include "ZEVEngine/native/core/zev_log.h"

namespace duel_missions {

void report(gameAPI::StarBase&, int32_t missionType, int32_t value) {
    ZEV_LOG_INFO("missions: action %d, value %d\n", missionType, value);
}

}  // namespace duel_missions
