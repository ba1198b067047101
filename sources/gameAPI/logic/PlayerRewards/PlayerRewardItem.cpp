/*
 * Decodes one reward item and gives it to a base. load() overwrites each field, so a record can be
 * loaded again, and apply() chooses the base operation by the item type without changing the item
 * itself. Copies are deep, because an item owns its module.
 */
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace gameAPI {

namespace rewards = game_logic::rewards;

// Defined here, like the destructor, because the header only declares Module, and destroying the
// owned pointer needs the complete type.
PlayerRewardItem::PlayerRewardItem() = default;

// No move operations are declared, so moving a single item also copies it, module included.
PlayerRewardItem::PlayerRewardItem(const PlayerRewardItem& other) { *this = other; }

PlayerRewardItem& PlayerRewardItem::operator=(const PlayerRewardItem& other) {
    if (this == &other) return *this;
    mVisualizationType = other.mVisualizationType;
    mType = other.mType;
    mCount = other.mCount;
    // Each item gets a module of its own; a source without one clears the module held here.
    mModule = other.mModule ? std::make_unique<Module>(*other.mModule) : nullptr;
    mDronesDuration = other.mDronesDuration;
    mMiniBoost = other.mMiniBoost;
    return *this;
}

PlayerRewardItem::~PlayerRewardItem() = default;

void PlayerRewardItem::load(const rewards::RewardItem& item) {
    mVisualizationType = static_cast<int32_t>(item.reward_visualization_type());
    mType = static_cast<int32_t>(item.item_type());
    mCount = static_cast<int32_t>(item.prize_count());
    mModule.reset();
    if (item.has_module()) {
        mModule = std::make_unique<Module>();
        mModule->loadFromReward(&item.module());
    }
    // Without a duration the value is 0, and addDrones() would then set the end to the current
    // server time.
    mDronesDuration = item.has_drones_duration() ? game_tools::parseTimeStr(item.drones_duration().c_str()) : 0;
    mMiniBoost = MiniBoostParam();
    MiniBoost::Key key = 0;
    // The key is used only when the lookup succeeds. Otherwise the parameter keeps its default
    // kind, which grantMiniBoost() turns away.
    if (item.has_mini_boost() && MiniBoost::getParamInfo(static_cast<int32_t>(item.mini_boost()), &key)) {
        mMiniBoost.kind = MiniBoost::getKind(key);
        mMiniBoost.subIndex = MiniBoost::getTarget(key);
    }
}

void PlayerRewardItem::apply(StarBase& starBase) const {
    // Lives until the method returns, so it spans whichever case is run.
    payments::Operation grant(starBase, "player reward", payments::Kind::serverAnswer);
    switch (mType) {
        case rewards::ANTIMATTER: starBase.addAntimatter(mCount); break;
        case rewards::CRYSTALS: starBase.addCrystals(mCount, "compensation"); break;
        case rewards::TITAN: addPercentOfCapacity(starBase, resources::rtTitan); break;
        case rewards::ENERGY: addPercentOfCapacity(starBase, resources::rtEnergy); break;
        case rewards::GOLD_NICK_NAME: starBase.getPlayerInfo().getPlayerRank().setGoldNick(true); break;
        case rewards::MODULE:
            // The server holds the new module: the inventory asks for the player's modules again.
            if (!starBase.getInventory().isRequesting()) starBase.getInventory().requestCurrentModules();
            break;
        case rewards::REINFORCEMENT: {
            PlayerInfo& player = starBase.getPlayerInfo();
            // The count is added to the player's counter: 2 units and an item of 3 give 5.
            player.setForceUnitCounter(player.getForceUnitCounter() + mCount);
            break;
        }
        case rewards::MINI_BOOST: grantMiniBoost(starBase); break;
        case rewards::DRONES: addDrones(starBase); break;
        default: break;  // medals and unknown kinds change nothing here
    }
}

void PlayerRewardItem::addPercentOfCapacity(StarBase& starBase, resources::ResourceType type) const {
    // The count is a percentage, and the cast below cuts the fraction: 25 of a capacity of 5000
    // gives 1250, and 15 of 333 gives 49.
    const double amount = mCount * 0.01 * starBase.getResourceCapacity(type);
    starBase.addResource(type, static_cast<int32_t>(amount));
}

void PlayerRewardItem::addDrones(StarBase& starBase) const {
    Drones& drones = starBase.getDrones();
    for (int32_t i = 0; i < mCount; ++i) {
        // Room is checked before each drone, so an item may be given in part: a count of 3 with
        // one free place adds one drone and logs 2 as left over.
        if (drones.getAdditionalDronesCount() >= static_cast<int32_t>(Drones::kMaxDrones)) {
            ZEV_LOG_WARNING("apply(): no room for %d more drones.\n", mCount - i);
            return;
        }
        const int64_t end = GSProtocol::getServerTimeCurrent() + mDronesDuration;
        drones.addAdditionalDrone(static_cast<int32_t>(end), -1);
    }
}

void PlayerRewardItem::grantMiniBoost(StarBase& starBase) const {
    // An item whose load found no mini boost has the kind numMiniBoostParams and stops here,
    // before a key is made from it.
    if (mMiniBoost.kind < 0 || mMiniBoost.kind >= MiniBoost::numMiniBoostParams) {
        ZEV_LOG_WARNING("apply(): mini boost item without a mini boost type.\n");
        return;
    }
    starBase.grantMiniBoost(MiniBoost::makeKey(mMiniBoost.kind, mMiniBoost.subIndex));
}

}  // namespace gameAPI
