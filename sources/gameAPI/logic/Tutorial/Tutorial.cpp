#include "sources/gameAPI/logic/Tutorial/Tutorial.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

bool Tutorial::load(const game_logic::profile_data::ProfileData& info) {
    if (mStarBase->getMode() == StarBase::modeAttack) {
        const auto& attack = info.attack_mode_data();
        mRunning = attack.has_tutorial() && !attack.tutorial().tutorial_complete();
    } else if (info.has_tutorial()) {
        mRunning = !info.tutorial().tutorial_complete();
    }
    return true;
}

}  // namespace gameAPI
