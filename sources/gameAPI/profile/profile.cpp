#include "sources/gameAPI/profile/profile.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace {

gameAPI::StarBase* gStarBase = nullptr;
bool gIsRevenge = false;

}  // namespace

namespace gameAPI::profile {

StarBase* getStarBase() { return gStarBase; }
bool isRevenge() { return gIsRevenge; }
void setRevenge(bool revenge) { gIsRevenge = revenge; }

StarBase* createStarBase(game_logic::profile_data::ProfileData& answer) {
    releaseStarBase();
    gStarBase = new StarBase(&answer);
    protocol::start(gStarBase->getMode(), answer.star_base().next_action_index());
    return gStarBase;
}

void releaseStarBase() {
    if (!gStarBase) return;
    protocol::stop();
    StarBase* base = gStarBase;
    gStarBase = nullptr;
    delete base;
}

}  // namespace gameAPI::profile
