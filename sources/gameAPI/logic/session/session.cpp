#include "sources/gameAPI/logic/session/session.h"

#include "sources/gameAPI/logic/Ratings/Ratings.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/base_answer_rules.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

gameAPI::profile::LoadedBase* buildStarBase(game_logic::profile_data::ProfileData& answer) {
    return gameAPI::profile::createStarBase(answer);
}

}  // namespace

namespace gameAPI::session {

void start() {
    profile::installBaseBuilder({.checkRules = &checkBaseAnswerRules, .build = &buildStarBase});
    profile::init();
    recruiting::init();
    ratings::init();
}

void stop() {
    if (!profile::isInited()) return;
    ratings::shutdown();
    recruiting::shutdown();
    profile::shutdown();
    profile::removeBaseBuilder();
}

}  // namespace gameAPI::session
