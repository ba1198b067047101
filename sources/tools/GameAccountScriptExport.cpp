/*
 * Connects Lua functions to the account code. Most names go straight to game_account, where a base
 * offered by a sign-in service waits for the player to take or refuse it; the three Facebook names
 * go through small wrappers that fix the service number for account_new. No state is kept here, so
 * each query reads the current value at the moment of the call.
 */
#include "sources/tools/GameAccountScriptExport.h"

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/tools/game_account.h"

namespace {

// Both numbers must stay equal to kSocialNetwork and kConnected in game_account.cpp, which handles
// the state events of the same service.
constexpr int32_t kSocialNetwork = 1;
constexpr int32_t kConnected = 6;

bool isFacebookConnected() { return account_new::getServiceState(kSocialNetwork) == kConnected; }
bool signInFacebook() { return account_new::signInService(kSocialNetwork); }
bool signOutFacebook() { return account_new::signOutService(kSocialNetwork); }

}  // namespace

namespace game_account_export {

void exportFunctions() {
    luaExportFunctions({
        {"game_account_hasServiceAwaiting", luaFunction<&game_account::hasServiceAwaiting>},
        {"game_account_isServiceConnectedBaseNewEmpty", luaFunction<&game_account::isAwaitingBaseNewEmpty>},
        {"game_account_getServiceConnectedBaseRank", luaFunction<&game_account::getAwaitingBaseRank>},
        {"game_account_getServiceConnectedBaseName", luaFunction<&game_account::getAwaitingBaseName>},
        {"game_account_cancelServiceAwaiting", luaFunction<&game_account::cancelServiceAwaiting>},
        {"game_account_changeBase", luaFunction<&game_account::changeBase>},
        {"game_account_isFacebookConnected", luaFunction<&isFacebookConnected>},
        {"game_account_signinFacebook", luaFunction<&signInFacebook>},
        {"game_account_signoutFacebook", luaFunction<&signOutFacebook>},
        {"game_account_showAchievementsUI", luaFunction<&game_account::showAchievementsUI>},
    });
}

}  // namespace game_account_export
