/*
 * Describes mini boosts and holds the state of a running one. A boost has a type number, used in
 * server messages and the table below, and a key that packs its kind and target; getParamInfo and
 * getType convert between the two. The config getters go from key to type to lower-case name, and
 * read that name's entry in the mini boosts document. load turns a server message into a started
 * boost, and prolong extends it by the configured duration.
 */
#include "sources/gameAPI/logic/MiniBoosts/MiniBoost.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/mini_boosts.pb.h"

namespace {

using gameAPI::MiniBoost;

// A target of -1 marks a kind that applies to no particular resource, unit or building.
struct TypeInfo {
    const char* name;
    int32_t kind;
    int32_t target;
};

// Types 1..23 in order.
const TypeInfo gTypes[] = {
    {"ADDITIONAL_UNIT_PLACES", MiniBoost::mbpCapacity, -1},
    {"UNITS_HELICOPTER", MiniBoost::mbpHelicopters, -1},
    {"GRAB_TITAN", MiniBoost::mbpResourceSteal, 0},
    {"GRAB_ENERGY", MiniBoost::mbpResourceSteal, 1},
    {"PROD_TITAN", MiniBoost::mbpResourceProduce, 0},
    {"PROD_ENERGY", MiniBoost::mbpResourceProduce, 1},
    {"DAMAGE_SPACE_MARINE", MiniBoost::mbpDamageUnit, 0},
    {"DAMAGE_GRENADIER", MiniBoost::mbpDamageUnit, 1},
    {"DAMAGE_RAIDER", MiniBoost::mbpDamageUnit, 2},
    {"DAMAGE_LIGHT_ROBOT", MiniBoost::mbpDamageUnit, 3},
    {"DAMAGE_ROBOMINE", MiniBoost::mbpDamageUnit, 4},
    {"DAMAGE_HELICOPTER", MiniBoost::mbpDamageUnit, 5},
    {"DAMAGE_BUGGY", MiniBoost::mbpDamageUnit, 6},
    {"DEFENCE_PROTOPLASM_EMITTER", MiniBoost::mbpDamageUnit, 7},
    {"DAMAGE_BATTLECRUISER", MiniBoost::mbpDamageUnit, 8},
    {"DAMAGE_HEAVY_ROBOT", MiniBoost::mbpDamageUnit, 9},
    {"DAMAGE_GATTLING_TOWER", MiniBoost::mbpDamageBuild, 16},
    {"DAMAGE_ROCKET_LAUNCHER", MiniBoost::mbpDamageBuild, 17},
    {"DAMAGE_MULTIROCKET", MiniBoost::mbpDamageBuild, 18},
    {"DAMAGE_ANTIAIRCRAFT_TOWER", MiniBoost::mbpDamageBuild, 19},
    {"DAMAGE_TESLA_TOWER", MiniBoost::mbpDamageBuild, 20},
    {"DAMAGE_PLASMA_TOWER", MiniBoost::mbpDamageBuild, 21},
    {"ACCELERATION_UNIT_PROD_TIME", MiniBoost::mbpUnitRecreation, -1},
};

// Unit places, helicopters, loot and unit damage: types 1 to 4 and 7 to 16.
constexpr uint32_t kAttackTypesMask = 0xFFCF;

// For the other kinds the target has no meaning: getParamInfo writes -1 into the key and getType
// compares the kind alone.
bool hasTarget(int32_t kind) {
    return kind == MiniBoost::mbpResourceSteal || kind == MiniBoost::mbpResourceProduce ||
           kind == MiniBoost::mbpDamageUnit || kind == MiniBoost::mbpDamageBuild;
}

// The type's entry of "boosts"; none for a key no type has.
plist::Elem boostEntry(MiniBoost::Key key) {
    // A key for type 3 leads to the entry "grab_titan".
    const char* name = simple_string_impl::toLower(MiniBoost::getTypeName(MiniBoost::getType(key)));
    using namespace gameAPI::config_reader;
    return document(ctMiniBoosts).getElem("boosts").getElem(name);
}

}  // namespace

namespace gameAPI {

// The kind fills the low 32 bits and the target the high 32. Going through uint32_t stops sign
// extension, so a negative kind can't spill into the target's half. Kind 3 with target 1 gives
// 0x0000000100000003.
MiniBoost::Key MiniBoost::makeKey(int32_t kind, int32_t target) {
    return static_cast<Key>(static_cast<uint32_t>(kind)) | (static_cast<Key>(static_cast<uint32_t>(target)) << 32);
}

const char* MiniBoost::getTypeName(int32_t type) {
    if (type < kFirstType || type > kLastType) {
        ZEV_ASSERT(false);
        return "";
    }
    // Types count from 1 and the table from 0, so type 3 reads index 2.
    return gTypes[type - kFirstType].name;
}

// On failure the key is left untouched.
bool MiniBoost::getParamInfo(int32_t type, Key* key) {
    if (type < kFirstType || type > kLastType || !key) {
        ZEV_ASSERT(false);
        return false;
    }
    const TypeInfo& info = gTypes[type - kFirstType];
    *key = makeKey(info.kind, hasTarget(info.kind) ? info.target : -1);
    return true;
}

// The reverse of getParamInfo: searches the table in order and gives the first match, or -1 after
// the assertion.
int32_t MiniBoost::getType(Key key) {
    const int32_t kind = getKind(key);
    const int32_t target = getTarget(key);
    for (int32_t type = kFirstType; type <= kLastType; ++type) {
        const TypeInfo& info = gTypes[type - kFirstType];
        if (info.kind == kind && (!hasTarget(kind) || info.target == target)) return type;
    }
    ZEV_ASSERT(false);
    return -1;
}

bool MiniBoost::isAttackType(int32_t type) {
    // The range test comes first to keep the shift between 0 and 15. Type 5 shifts by 4, where the
    // mask has a 0 bit, so it is refused; type 7 shifts by 6 and finds a 1. Types 17 to 23 fail
    // the range test.
    return type >= kFirstType && type <= 16 && (kAttackTypesMask >> (type - 1)) & 1u;
}

bool MiniBoost::isAttackBoost(const game_logic::mini_boosts::MiniBoost& message) {
    return isAttackType(static_cast<int32_t>(message.mini_boost_type()));
}

int32_t MiniBoost::getConfigDuration(Key key) {
    plist::Elem attr = boostEntry(key).getElem("duration");
    ZEV_ASSERT(attr.isValid());
    return game_tools::parseTimeStr(attr.getString(""));
}

// Levels count from 1, so level 1 reads the first entry of "level_info". getConfigPrice takes the
// entry's index itself, without this step.
uint32_t MiniBoost::getConfigValue(Key key, int32_t level) {
    plist::Elem attr = boostEntry(key).getElem("level_info").getElemByIndex(level - 1).getElem("value");
    ZEV_ASSERT(attr.isValid());
    return static_cast<uint32_t>(attr.getInt(0));
}

int32_t MiniBoost::getConfigPrice(Key key, int32_t index) {
    return boostEntry(key).getElem("level_info").getElemByIndex(index).getElem("crystals_price").getInt(0);
}

int32_t MiniBoost::getMinHeadquartersLevel() {
    return config_reader::document(ctMiniBoosts).getElem("mini_boost_min_hq_level").getInt(1);
}

bool MiniBoost::load(const game_logic::mini_boosts::MiniBoost& message) {
    Key key = 0;
    if (!getParamInfo(static_cast<int32_t>(message.mini_boost_type()), &key)) return false;
    // The message counts levels from 0 and the boost from 1, as getConfigValue expects: level 0 is
    // stored as 1. An unknown type has returned before this, leaving the boost as it was.
    start(key, static_cast<int32_t>(message.level()) + 1, message.value(), message.end_timestamp());
    return true;
}

void MiniBoost::start(Key key, int32_t level, uint32_t value, uint32_t endTime) {
    mKind = getKind(key);
    mTarget = getTarget(key);
    mLevel = level;
    mValue = value;
    mEndTime = endTime;
    mValid = true;
}

// Extends from the stored end, not from the present time, so remaining time is kept: an end of
// 1000 and a duration of 600 give 1600.
void MiniBoost::prolong() { mEndTime += static_cast<uint32_t>(getConfigDuration(getKey())); }

}  // namespace gameAPI
