// The local profile against the test game server and a real script state: the file, the server copy sent only
// when it changed and only once the server took it, the copy received with the own base, and the modes that
// keep no profile.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using gameAPI::StarBase;

// Plays saves and loads of the profile through a live Lua state and a recording server. The
// fixture brings up the exports, the scripts, the session and the profile steps. A test then
// enters or creates a base, lets the save call the script functions that fill the trees, and
// compares the requests, the file and the trees seen through game::testing. A save has to go
// through the countdown and the request queue before its results can be read, which is the job of
// saveAndSettle.
constexpr const char* kSetKeyValue = "proto_gs_api/star_base/owner/set_key_value";

// The length is passed along, so a binary copy with zero bytes in it is hashed whole. The 33
// characters hold 32 hex digits and the terminator.
std::string md5Of(const std::string& bytes) {
    char md5[33];
    getMD5String(bytes.data(), static_cast<int32_t>(bytes.size()), md5);
    return md5;
}

// A binary server copy holding "gold".
std::string serverCopy(int32_t gold) {
    plist::Element* root = plist::createElement(plist::tDict, nullptr, nullptr);
    plist::Elem(root).addInt("gold", gold);
    uint32_t size = 0;
    uint8_t* bytes = plist::saveToMemory(root, true, &size);
    // Built from pointer and size, because the binary form may hold zero bytes that would cut a
    // plain C string short.
    std::string copy(reinterpret_cast<const char*>(bytes), size);
    // The saved bytes are a buffer of their own, freed here apart from the tree, and only after
    // the string has copied them.
    zev_free(bytes);
    plist::releaseElement(root);
    return copy;
}

class LocalProfileTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(root::testing::runStep("client_export::registerAll"));
        luaZev::create(nullptr);
        // Each save function marks its own tree: 'German' goes only to the local one and gold only
        // to the server one, so a test can tell which tree it is reading. Gold is a Lua global, so
        // a test changes the server copy just by assigning it.
        const char* scripts =
            "gold = 7\n"
            "function onSaveProfile(tree) tree:addDict('settings'):addString('language', 'German') end\n"
            "function onSaveProfileServer(tree) tree:addInt('gold', gold) end\n"
            "function onLoadProfileServer(tree) loadedGold = tree:getElem('gold'):getInt(-1) end\n";
        ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), scripts), 0);
        server.setAnswer(kSetKeyValue, GameServer::success(""));
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        for (const char* step : {"keep advisor offer in profile", "game::loadProfile"})
            ASSERT_TRUE(root::testing::runStep(step)) << step;
    }
    void TearDown() override {
        // The profile steps are undone in reverse order while the Lua state still exists. EXPECT
        // rather than ASSERT lets the rest of the teardown run even if one step fails.
        for (const char* step : {"game::releaseProfile", "forget advisor offer in profile"})
            EXPECT_TRUE(root::testing::runStep(step)) << step;
        luaZev::destroy();
        SessionRig::TearDown();
    }

    // Saves through the countdown and waits until the server took what was sent.
    void saveAndSettle() {
        // Saving only arms a countdown. The first update of 0.5 leaves it above zero, and the
        // second brings the sum to 1.1, past the one second, so the save runs inside that call.
        game::saveProfile();
        game::updateProfile(0.5f);
        EXPECT_GT(game::testing::getSaveCountdown(), 0.0f) << "not yet a second";
        game::updateProfile(0.6f);
        EXPECT_EQ(game::testing::getSaveCountdown(), 0.0f);
        // The MD5 of the last copy is settled only once the server has answered, so the queue is
        // drained before a test looks at it. When nothing was sent the queue is already empty and
        // the wait ends at once.
        pumpUntil([] { return GSProtocol::getDefaultQueue()->count == 0; });
    }

    // A copy and its MD5 travel as two requests to the same method, so every copy sent adds two
    // here.
    std::vector<support::RecordedRequest> keyValueRequests() const { return requestsTo(kSetKeyValue); }
};

TEST_F(LocalProfileTest, AnUnchangedCopyIsSentOnceAndTheFileHoldsTheLocalTree) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    // The pair ends up in the server copy beside the scripts' gold: 1234 is read back below as
    // countdown and 2 as delayIndex.
    gameAPI::getOfferForAdvisor().setCountdownValue(gameAPI::OfferForAdvisor::oatMine, {1234, 2});
    saveAndSettle();
    const auto sent = keyValueRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].arg("key"), std::optional<std::string>("profileServer"));
    EXPECT_EQ(sent[1].arg("key"), std::optional<std::string>("profileServerMD5"));
    const std::string copy = sent[0].arg("value").value_or("");
    EXPECT_EQ(sent[1].arg("value"), std::optional<std::string>(md5Of(copy)));
    EXPECT_EQ(copy.rfind("ZAR3_PBH", 0), 0u) << "the binary form";
    // Parsing the sent bytes again shows that the server received a complete tree. It is a
    // separate tree, which the test has to release.
    plist::Element* root = plist::loadFromMemory(copy.data(), static_cast<uint32_t>(copy.size()), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(plist::Elem(root).getElem("gold").getInt(0), 7);
    EXPECT_EQ(plist::Elem(root).getElemByPath("offer_for_advisor.oatMine.countdown").getInt(0), 1234);
    EXPECT_EQ(plist::Elem(root).getElemByPath("offer_for_advisor.oatMine.delayIndex").getInt(0), 2);
    plist::releaseElement(root);
    EXPECT_EQ(game::testing::getLastServerProfileMD5(), md5Of(copy));

    const std::string file = storage->readFile(file::stDocuments, "profile.plist");
    EXPECT_NE(file.find("<plist"), std::string::npos) << "the XML form";
    EXPECT_NE(file.find("German"), std::string::npos);

    saveAndSettle();
    EXPECT_EQ(keyValueRequests().size(), 2u) << "the same copy is not sent again";
    // A different gold changes the bytes and with them the MD5, so the next save sends copy and
    // MD5 again: 2 + 2 = 4 requests.
    luaL_dostring(luaZev::getLuaState(), "gold = 8");
    saveAndSettle();
    EXPECT_EQ(keyValueRequests().size(), 4u) << "a changed copy is";
}

TEST_F(LocalProfileTest, ACopyTheServerDidNotTakeIsSentAgainOnTheNextSave) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    // Makes a request of the first save fail. That save accounts for entries 0 and 1, and the
    // repeated one for entries 2 and 3, so entry 2 is the copy whose MD5 must be remembered at the
    // end.
    server.pushBehaviour(kSetKeyValue, support::Behaviour::http500);
    saveAndSettle();
    EXPECT_STREQ(game::testing::getLastServerProfileMD5(), "") << "a failed request keeps nothing";
    saveAndSettle();
    const auto sent = keyValueRequests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].arg("key"), std::optional<std::string>("profileServer"));
    EXPECT_EQ(game::testing::getLastServerProfileMD5(), md5Of(sent[2].arg("value").value_or("")));
}

TEST_F(LocalProfileTest, TheOwnBaseBringsTheServerCopyAndOnlyAMatchingNewOneReplacesIt) {
    builder::ProfileData answer = builder::sampleOwnBase();
    const std::string copy = serverCopy(55);
    // The server hands the copy back in the base's key-value storage, under the same two keys the
    // client uses for sending.
    auto* storageItems = answer.mutable_key_value_storage();
    auto* item = storageItems->add_items();
    item->set_key("profileServer");
    item->set_value(copy);
    item = storageItems->add_items();
    item->set_key("profileServerMD5");
    item->set_value(md5Of(copy));
    ASSERT_NE(enterOwnBase(answer), nullptr);
    EXPECT_EQ(game::testing::getServerProfile().getElem("gold").getInt(0), 55);
    EXPECT_EQ(game::testing::getLastServerProfileMD5(), md5Of(copy));
    // The tree already holds 55 before this call. Only here does onLoadProfileServer run and put
    // the value into the global loadedGold.
    game::loadProfileToScripts();
    lua_State* L = luaZev::getLuaState();
    lua_getglobal(L, "loadedGold");
    EXPECT_EQ(lua_tointeger(L, -1), 55);
    lua_pop(L, 1);

    // The address is compared, not the content: a tree rebuilt from the same bytes would also hold
    // 55 and hide a needless replacement.
    plist::Element* before = game::testing::getServerProfile().get();
    game::setProfile(copy.data(), static_cast<uint32_t>(copy.size()), md5Of(copy).c_str());
    EXPECT_EQ(game::testing::getServerProfile().get(), before) << "its own copy changes nothing";
    const std::string other = serverCopy(99);
    // The bytes with 99 come under the MD5 of the copy with 55, so they do not belong together and
    // the tree has to keep 55.
    game::setProfile(other.data(), static_cast<uint32_t>(other.size()), md5Of(copy).c_str());
    EXPECT_EQ(game::testing::getServerProfile().getElem("gold").getInt(0), 55) << "a mismatching MD5 is ignored";
    game::setProfile(other.data(), static_cast<uint32_t>(other.size()), "");
    EXPECT_EQ(game::testing::getServerProfile().getElem("gold").getInt(0), 99);

    // The script global gold is still 7, so onSaveProfileServer overwrites the received value and
    // the new copy differs from the last one known. That makes one copy and one MD5.
    saveAndSettle();
    EXPECT_EQ(keyValueRequests().size(), 2u) << "the scripts changed the copy back to 7";
}

TEST_F(LocalProfileTest, BasesOfOtherModesNeitherWriteNorSend) {
    for (const gameAPI::StarBaseMode mode :
         {gameAPI::modeGuest, gameAPI::modeReplay, gameAPI::modeDeveloper, gameAPI::modeEditor}) {
        SCOPED_TRACE(StarBase::getModeName(mode));
        builder::ProfileData answer = builder::answerForMode(mode);
        ASSERT_EQ(gameAPI::profile::createStarBase(answer)->getMode(), mode);
        game::saveProfile();
        EXPECT_EQ(game::testing::getSaveCountdown(), 0.0f);
        // These two calls do not wait for the countdown, so the mode has to hold them back as
        // well, not just saveProfile.
        game::saveProfileNow();
        game::submitProfile();
        // There is no event to wait for when nothing should happen, so the queue simply gets a
        // fixed time in which a wrong request would show up.
        pumpFor(std::chrono::milliseconds(50));
        EXPECT_FALSE(storage->fileExists(file::stDocuments, "profile.plist"));
        EXPECT_EQ(keyValueRequests().size(), 0u);
        gameAPI::profile::releaseStarBase();
    }
}

// The lent-tree rows of the save: each tree is lent to its script function for the call. The function drops its
// handle, releases the profile under the call (as the game's stop does), or frees a tree of its own; a handle kept
// past the call answers as invalid, what was written before stays where the tree stays, and the save goes on.
TEST_F(LocalProfileTest, TheTreesLentToTheSaveEndWithTheCallWhateverTheScriptEnds) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    ASSERT_NE(gameAPI::profile::createStarBase(answer), nullptr);
    lua_State* L = luaZev::getLuaState();
    // Lets a script release the profile while the save is still inside its call. The lambda
    // captures nothing, as lua_CFunction demands, and returns no values to Lua.
    lua_register(L, "test_releaseProfile", [](lua_State*) {
        game::releaseProfile();
        return 0;
    });
    // These definitions replace the save functions from SetUp. hooked writes 42, keeps the handle
    // in a global, runs the variant's act and reads the handle while the call is still open; read
    // gives -1 for a missing or invalid handle.
    ASSERT_EQ(luaL_dostring(L, "function read(e) return e and e:isValid() and e:getElem('x'):getInt() or -1 end\n"
                               "function hooked(tree) tree:addInt('x', 42) kept = tree act(tree) during = read(tree) end\n"
                               "function onSaveProfile(tree) if hook == 'local' then hooked(tree) end end\n"
                               "function onSaveProfileServer(tree) if hook == 'server' then hooked(tree) end end\n"),
              0);
    struct Row {
        const char* hook;
        // A getter rather than a tree, because the held variant releases the profile during the
        // save and the tree must be looked up afterwards.
        plist::Elem (*tree)();
    };
    const Row rows[] = {{"local", &game::testing::getLocalProfile}, {"server", &game::testing::getServerProfile}};
    struct Variant {
        const char* name;
        const char* act;
        const char* expected;  // the read during the call, of the kept handle, of the sibling, the tree's x
    };
    // In the sibling variant, for example, the lent tree is untouched, so the read during the call
    // gives 42. After the call the kept handle gives -1, the cleared s gives -1, and the tree
    // itself still holds 42.
    const Variant variants[] = {{"own", "function(tree) tree:clear() end", "-1 -1 7 42"},
                                {"held", "function(tree) test_releaseProfile() end", "-1 -1 7 -1"},
                                {"sibling", "function(tree) s:clear() end", "42 -1 -1 42"}};
    for (const Row& row : rows) {
        for (const Variant& variant : variants) {
            SCOPED_TRACE(std::string(row.hook) + ", " + variant.name);
            // The act may name s before s is assigned, since a Lua global is looked up when the
            // function runs.
            const std::string arrange = std::string("hook = '") + row.hook + "' act = " + variant.act +
                                        " s = plist_createNewDict() s:addInt('x', 7)";
            ASSERT_EQ(luaL_dostring(L, arrange.c_str()), 0);
            saveAndSettle();
            ASSERT_EQ(luaL_dostring(L, "return during .. ' ' .. read(kept) .. ' ' .. read(s)"), 0);
            // Copied into a string before the pop, because Lua guarantees the pointer only while
            // the value is on the stack.
            const std::string reads = lua_tostring(L, -1);
            lua_pop(L, 1);
            EXPECT_EQ(reads + " " + std::to_string(row.tree().getElem("x").getInt(-1)), variant.expected);
            ASSERT_EQ(luaL_dostring(L, "if s:isValid() then s:clear() end hook = nil"), 0);
            // The held variant has released the profile, so it is loaded again before the next
            // variant saves.
            game::loadProfile();
        }
    }
    gameAPI::profile::releaseStarBase();
}

}  // namespace
}  // namespace session_test
