/*
 * Brings up the profile and the five managers that work alongside it, and takes them down in the
 * opposite order. The base builder brackets everything else: its rule check and its construction
 * callback are installed before the profile starts and removed after it has shut down, so the
 * profile never runs without them between these two calls.
 */
#include "sources/gameAPI/logic/session/session.h"

#include "sources/gameAPI/logic/Ratings/Ratings.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/logic/session/base_answer_rules.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/coupons.h"

namespace {

gameAPI::profile::LoadedBase* buildStarBase(game_logic::profile_data::ProfileData& answer) {
    return gameAPI::profile::createStarBase(answer);
}

}  // namespace

namespace gameAPI::session {

void start() {
    profile::base_builder::install({.checkRules = &checkBaseAnswerRules, .build = &buildStarBase});
    profile::init();
    purchases::subscribe();
    accMigration::subscribe();
    coupons::init();
    recruiting::init();
    ratings::init();
}

void stop() {
    if (!profile::isInited()) return;
    ratings::shutdown();
    recruiting::shutdown();
    coupons::shutdown();
    accMigration::unsubscribe();
    purchases::unsubscribe();
    profile::shutdown();
    profile::base_builder::remove();
}

}  // namespace gameAPI::session
