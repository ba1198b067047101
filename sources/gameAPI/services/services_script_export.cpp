/*
 * Makes native purchase constants and service functions callable from Lua in a single call to
 * registerAll. The quoted names are the contract with the scripts: a C++ function can be renamed
 * by changing its entry here, but changing a string breaks the scripts that use it.
 */
#include "sources/gameAPI/services/services_script_export.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/coupons.h"
#include "sources/network/GSProtocol/GSAsync.h"

namespace {

namespace profile = gameAPI::profile;

}  // namespace

namespace services_export {

void registerAll() {
    // The values come from the profile constants, so scripts that use these names follow a
    // renumbering without being changed.
    luaExportConstants("PurchaseItem", {
        {"piCrystal500", profile::piCrystal500},
        {"piCrystal1200", profile::piCrystal1200},
        {"piCrystal2500", profile::piCrystal2500},
        {"piCrystal6500", profile::piCrystal6500},
        {"piCrystal14000", profile::piCrystal14000},
        {"piDoubleCrystals500", profile::piDoubleCrystals500},
        {"piDoubleCrystals1200", profile::piDoubleCrystals1200},
        {"piDoubleCrystals2500", profile::piDoubleCrystals2500},
        {"piDoubleCrystals6500", profile::piDoubleCrystals6500},
        {"piDoubleCrystals14000", profile::piDoubleCrystals14000},
        {"piAdvisorPremium", profile::piAdvisorPremium},
        {"piAdvisorPremiumExtend", profile::piAdvisorPremiumExtend},
        {"piSpecialOffer2StarterPack", profile::piSpecialOffer2StarterPack},
        {"piAdvisor", profile::piAdvisor},
        {"piAdvisorChief", profile::piAdvisorChief},
        {"piAdvisorHigh", profile::piAdvisorHigh},
    });
    // Some script names differ from the function they run: big_request_loader_refresh calls
    // refreshIfOlder, and big_request_loader_refresh_temporary calls clearTemporaryOlderThan.
    luaExportFunctions({
        {"big_request_loader_query", luaFunction<&big_request_loader::query>},
        {"big_request_loader_refresh", luaFunction<&big_request_loader::refreshIfOlder>},
        {"big_request_loader_refresh_temporary", luaFunction<&big_request_loader::clearTemporaryOlderThan>},
        {"big_request_loader_setUrl", luaFunction<&big_request_loader::setUrl>},
        {"big_request_loader_clear", luaFunction<&big_request_loader::clear>},
        {"startPurchase", luaFunction<&gameAPI::purchases::startPurchase>},
        {"getPurchaseItemName", luaFunction<&profile::getPurchaseItemName>},
    });
    // GSAsync registers its script functions itself, so their names have to be looked up there.
    GSAsync::exportScriptFunctions();
    // These calls only start work. The bool from obtainKey or useKey tells whether the request was
    // accepted, and the server's answer comes later through the own base's listener. subscribe and
    // takePendingAccountId are not exported here and stay with native code.
    luaExportFunctions({
        {"accMigration_obtainKey", luaFunction<&gameAPI::accMigration::obtainKey>},
        {"accMigration_checkKeyOnServer", luaFunction<&gameAPI::accMigration::checkKeyOnServer>},
        {"accMigration_perform", luaFunction<&gameAPI::accMigration::perform_migration>},
        {"coupons_useKey", luaFunction<&coupons::useKey>},
    });
}

}  // namespace services_export
