#pragma once

// The star-base tests' rig: the sample game-rule documents loaded as start-up loads them, queue 10, a
// settable server clock, the action channel, and the process-wide state of the model reset.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/support/driven_clock.h"
#include "tests/support/engine_rig.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace star_base_test {

namespace builder = support::profile_builder;
using gameAPI::Building;
using gameAPI::StarBase;
using game_logic::profile_data::ProfileData;

constexpr int64_t kServerStart = 1700000000;

// One queued action as the server reads it.
struct SentAction {
    std::string name;
    std::vector<game_logic::user_actions::StarBaseUserActionArg> args;
};

inline std::vector<SentAction> takeActions() {
    std::vector<SentAction> actions;
    const KeyValues& batch = gameAPI::protocol::getBatch();
    for (int i = 0; i < batch.items_size(); ++i) {
        game_logic::user_actions::StarBaseUserAction action;
        EXPECT_EQ(batch.items(i).key(), "action");
        EXPECT_TRUE(action.ParseFromString(batch.items(i).value()));
        actions.push_back({action.name(), {action.args().begin(), action.args().end()}});
    }
    gameAPI::protocol::start(gameAPI::protocol::getMode(), gameAPI::protocol::getNextActionIndex());
    return actions;
}

// Replaces a game-rule document with the given root element.
inline void setDocumentText(ConfigType type, const std::string& rootElement) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + rootElement +
                             "</plist>";
    plist::Element* root = plist::loadFromMemory(text.data(), static_cast<uint32_t>(text.size()), nullptr);
    ASSERT_NE(root, nullptr) << rootElement;
    ASSERT_TRUE(config::replaceConfig(type, root, ""));
}
// A document whose root is a dictionary.
inline void setDocument(ConfigType type, const std::string& dictBody) {
    setDocumentText(type, "<dict>" + dictBody + "</dict>");
}
// A document whose root is an array.
inline void setArrayDocument(ConfigType type, const std::string& arrayBody) {
    setDocumentText(type, "<array>" + arrayBody + "</array>");
}

// Sets one top-level integer of a document.
inline void setDocumentInt(ConfigType type, const char* key, int32_t value) {
    plist::Elem root(config::get(type));
    root.removeElem(key);
    root.addInt(key, value);
}

// Installs the current document again as a new version, so that the values the model keeps from it follow the
// edits made in place since.
inline void reinstallDocument(ConfigType type) {
    uint32_t length = 0;
    uint8_t* bytes = plist::saveToMemory(config::get(type), true, &length);
    ASSERT_NE(bytes, nullptr);
    plist::Element* root = plist::loadFromMemory(bytes, length, nullptr);
    zev_free(bytes);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(config::replaceConfig(type, root, ""));
}

// Sets an integer or a text of the level entry of a per-type document, in place: a value the model keeps from
// the document follows with reinstallDocument.
inline void setLevelValue(ConfigType type, const char* name, int32_t level, const char* key, int32_t value) {
    plist::Elem entry = plist::Elem(config::get(type)).getElem(name).getElemByIndex(level);
    ASSERT_TRUE(entry.isValid()) << name << " " << level;
    entry.removeElem(key);
    entry.addInt(key, value);
}
inline void setLevelText(ConfigType type, const char* name, int32_t level, const char* key, const char* value) {
    plist::Elem entry = plist::Elem(config::get(type)).getElem(name).getElemByIndex(level);
    ASSERT_TRUE(entry.isValid()) << name << " " << level;
    entry.removeElem(key);
    entry.addString(key, value);
}

// The integer arguments of an action, in order.
inline std::vector<int32_t> intArgs(const SentAction& action) {
    std::vector<int32_t> values;
    for (const auto& arg : action.args) values.push_back(arg.int_value());
    return values;
}

inline std::vector<std::string> actionNames(const std::vector<SentAction>& actions) {
    std::vector<std::string> names;
    for (const SentAction& action : actions) names.push_back(action.name);
    return names;
}

class StarBaseTest : public support::EngineStorageTest {
protected:
    void SetUp() override {
        EngineStorageTest::SetUp();
        for (const char* folder : {"configs", "strings"})
            std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / folder,
                                  pathOf(file::stData, folder), std::filesystem::copy_options::recursive);
        localization::init();
        config::init();
        vary::createQueue(game_queues::kGameAPIQueue, game_queues::kGameAPIQueueDesc);
        GSProtocol::_initServerClock();
        GSProtocol::_updateServerClock(kServerStart, 0);
        gameAPI::protocol::init();
        gameAPI::BaseObjectUID::setLastUID(0);
        Unlocks::setCurrentStarBase(nullptr);
        Building::setIgnoreDamageRestrictions(true);
        EXPECT_TRUE(asserts.take().empty());
    }
    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        graveyard::sweep();
        gameAPI::protocol::shutdown();
        Building::setIgnoreDamageRestrictions(true);
        GSProtocol::_shutdownServerClock();
        config::shutdown();
        localization::shutdown();
        platform::resetCallbacks();
        EngineStorageTest::TearDown();
    }

    // Builds the answer into the current base (the action channel starts in its mode).
    StarBase* load(ProfileData answer) {
        mAnswer = std::move(answer);
        return gameAPI::profile::createStarBase(mAnswer);
    }

    support::DrivenClock mClock;
    ProfileData mAnswer;
};

}  // namespace star_base_test
