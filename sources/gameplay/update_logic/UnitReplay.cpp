// What the battle log's replay does to a unit: each recorded event becomes a call on the unit's table.
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

void UnitUpdateLogic::replayReceiveDamage(int32_t amount) {
    callLuaObjProc(mOwnerRef, "replay_receiveDamage", amount);
}

void UnitUpdateLogic::replaySetHealthPercent(int32_t percent) {
    callLuaObjProc(mOwnerRef, "replay_setHealthPercent", percent);
}

void UnitUpdateLogic::replayNewDestination(const Vec2& position, const int8_t* points, int32_t count, float angle) {
    // The recorded path is set before the script call, so the script finds it in place when it
    // starts the move.
    if (UnitPath* path = getPath()) path->setRecordedPath(position, points, count, angle);
    callLuaObjProc(mOwnerRef, "gotoNewDestination");
}

void UnitUpdateLogic::replaySetTarget(int32_t uid, bool targetIsBuilding) {
    // The table reference stays -1 for a building, an invalid UID or a unit not found; the script
    // still gets the UID.
    int32_t table = -1;
    if (isValidUID(uid) && !targetIsBuilding) {
        if (const UnitUpdateLogic* target = findByUID(uid)) table = target->getOwnerRef();
    }
    callLuaObjProc(mOwnerRef, "replay_setTargetByUID", uid, LuaRef{table});
}

void UnitUpdateLogic::replayAttackTarget() { callLuaObjProc(mOwnerRef, "replay_attackTarget"); }

void UnitUpdateLogic::replaySetShield(bool on) {
    if (on) {
        // In a replay the unit's own steps neither raise nor expire the shield, so these recorded
        // events switch it.
        shieldOn();
    } else {
        shieldOff();
    }
}

void UnitUpdateLogic::replayTechEffect(int32_t techType, bool on) {
    BuffType shown = BuffType::NUM;
    switch (techType) {
        case techs::ttKineticArmor: shown = BuffType::kineticArmor; break;
        case techs::ttFury: shown = BuffType::attackDPS; break;
        case techs::ttNanoHeal: shown = BuffType::healthRecover; break;
        case techs::ttEnergyShield: shown = BuffType::invulnerability; break;
        default: return;
    }
    const auto type = static_cast<int32_t>(shown);
    // This is a notice to the script alone: mBuffs stays untouched, so stepBuffs will not end it
    // and the recorded "off" has to. Switching ttFury on sends type 2 with value and time 0.
    callLuaObjProc(mOwnerRef, on ? "onAddBuff" : "onRemoveBuff", type, 0, 0);
}
