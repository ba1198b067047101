#pragma once

// The rig of the records' callback table: the own base entered from the test game server, its records (rewards,
// missions, quests, offers, purchases, competitions, services) answered by that server as in play, and the
// ending scripts (ending_script.h) listening. At a planned call the scripts end a sibling building, the object
// the call is about, or the base whose record is making the call (released, or replaced by the kept own base),
// while the C++ frames below still hold theirs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/sources/gameAPI/logic/base_lists.h"
#include "tests/sources/gameAPI/logic/ending_script.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/pump.h"

namespace record_calls_test {

namespace builder = support::profile_builder;
using gameAPI::Building;
using gameAPI::StarBase;
using Strings = std::vector<std::string>;

constexpr uint32_t kTowerUID = 60;
constexpr uint32_t kSiblingUID = 61;
constexpr uint32_t kCrystals = 100000;

class RecordCallsTest;

// One C++-to-script call of a record: where it is made ("file function[, the path]"), the script method it
// reaches, the answer's changes for the base it needs, and how the record is driven to make it, the base being
// the current one. `aboutObject`: the call's first argument is the UID of a base object, which the script also
// ends as its own.
struct RecordRow {
    const char* site;
    const char* call;
    std::function<void(RecordCallsTest& rig, StarBase* base)> drive;
    std::function<void(builder::ProfileData& answer)> shape = nullptr;
    bool aboutObject = false;
    // Plain global calls that still follow the row's call once the base ended there (they reach no record).
    std::vector<std::string> toldAfterEnd = {};
};

// The rows of each family of records, in the files beside the table.
std::vector<RecordRow> offerRows();
std::vector<RecordRow> rewardRows();
std::vector<RecordRow> serviceRows();

class RecordCallsTest : public session_test::SessionRig {
public:
    // What the rows' drives use of the session's rig.
    using SessionRig::answerOwnBase;
    using SessionRig::frame;
    using SessionRig::pumpUntil;
    using SessionRig::requestsTo;
    using SessionRig::server;
    using SessionRig::storage;

    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        support::registerModelInterface();
        luaZev::create(nullptr);
        mHandlerRef = ending_script::install();
        ending_script::installScene();
        events.listen({EVENT_STAR_BASE_READY});
    }
    void TearDown() override {
        editor_scene::remove();
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
        luaZev::destroy();
        SessionRig::TearDown();
    }

    // The own base's answer: the headquarters, two gattling towers (the second the sibling that scripts end),
    // every unlock and crystals.
    static builder::ProfileData ownAnswer() {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        answer.mutable_player_info()->set_crystals(kCrystals);
        builder::addBuild(answer, Building::btGattlingTower, kTowerUID, 1, 60, 30);
        builder::addBuild(answer, Building::btGattlingTower, kSiblingUID, 1, 64, 30);
        return answer;
    }

    // Enters the own base of the row's answer from the server, the scripts' handler listening; with `keepFirst`,
    // a first one is entered and kept for reuse before it (the scripts' "replace" takes it back).
    StarBase* enter(const RecordRow& row, bool keepFirst) {
        builder::ProfileData answer = ownAnswer();
        if (row.shape) row.shape(answer);
        mKept = nullptr;
        events.clear();
        if (keepFirst) {
            mKept = enterOwnBase(answer);
            if (!mKept) return nullptr;
            listen(mKept);
            gameAPI::profile::keepStarBaseForReuse();
            events.clear();
            EXPECT_TRUE(gameAPI::profile::requestStarBaseImpl("proto_gs_api/star_base/owner", "enter", KeyValues{}));
            EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        } else {
            enterOwnBase(answer);
        }
        StarBase* base = gameAPI::profile::getStarBase();
        if (base) listen(base);
        return base;
    }

    // What the game's scene does with a base that is ready: it gives it a listener, here with the scripts'
    // handler, and starts it.
    void listen(StarBase* base) const {
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(mHandlerRef);
        base->setListener(listener);
        if (!base->isStarted()) base->start();
    }

    // Takes what the scripts heard since the last take into `heardLines`.
    void hear() {
        for (std::string& line : ending_script::heard()) heardLines.push_back(std::move(line));
    }
    // Runs frames of the update queues until the scripts heard the call (at most the rig's wait). The sweep that
    // ends an application frame is left to settle(), so a drive may look at the base it entered until it sees
    // that the base ended.
    bool pumpUntilHeard(const std::string& call) {
        return support::pumpUntil([&] {
            hear();
            return ending_script::count(heardLines, call) > 0;
        });
    }

    // Runs frames until no transfer is in flight, then a few more.
    void settle() {
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        for (int i = 0; i < 5; ++i) frame();
    }

    StarBase* kept() const { return mKept; }

    Strings heardLines;

private:
    int mHandlerRef = -1;
    StarBase* mKept = nullptr;
};

}  // namespace record_calls_test
