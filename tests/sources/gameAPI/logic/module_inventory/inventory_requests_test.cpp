// The module inventory's requests and the actions it sends at once, through the real request layer against
// the test game server: the reload answer, a failed answer, one request at a time, and the immediate sends of a
// removal and of a hero put on its pad. The script handler is a table in the session's own script state.

#include <gtest/gtest.h>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using gameAPI::Inventory;
using gameAPI::Module;
using gameAPI::StarBase;

// The name under which the test server scripts answers and logs requests for the module list. It
// holds only the part after the base URL and its slash, so setAnswer, setBehaviour and requestsTo
// must all use this same text.
constexpr const char* kPlayerModules = "proto_gs_api/star_base/owner/player_modules";

// Builds one message used both as the starting inventory and as a server answer. Each level is the
// uid modulo 9, so uids 5, 6 and 7 get levels 5, 6 and 7, while uid 9 would fall back to level 0.
// Tests that check the sort order rely on this.
game_logic::modules::PlayerModules modulesWith(uint32_t slots, std::initializer_list<uint32_t> uids) {
    game_logic::modules::PlayerModules modules;
    modules.set_marker(1);
    modules.set_num_slots(slots);
    for (uint32_t uid : uids) {
        auto* module = modules.add_modules();
        module->set_uid(uid);
        module->set_module_type(game_logic::modules::tesla);
        module->set_tier_type(game_logic::modules::rare);
        module->set_level(uid % 9);
        module->add_attributes(game_logic::modules::attack);
    }
    return modules;
}

class InventoryRequestsTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        // The script state has to exist before any base is entered, because enterWithModules
        // registers its handler table in it.
        luaZev::create(nullptr);
        gameAPI::session::start();
        events.listen({EVENT_GS_REQUEST_ERROR, EVENT_STAR_BASE_READY});
        // The event's data pointer is itself the number, 1 for a successful update and 0 for a
        // failed one. It is stored as an integer and must not be dereferenced.
        events.listen({EVENT_MODULE_INVENTORY_UPDATED},
                      [](unsigned char, void* data) { return std::any(reinterpret_cast<intptr_t>(data)); });
    }

    void TearDown() override {
        // The base's handler lets go of its script table while the state still exists.
        gameAPI::profile::releaseStarBase();
        luaZev::destroy();
        SessionRig::TearDown();
    }

    // The sample own base with two modules and a handler table that records what it hears.
    StarBase* enterWithModules() {
        builder::ProfileData answer = builder::sampleOwnBase();
        *answer.mutable_star_base()->mutable_modules() = modulesWith(4, {1, 2});
        StarBase* base = enterOwnBase(answer);
        // Null is passed on to the caller, which is why each test asserts on the result before
        // using the base.
        if (!base) return nullptr;
        lua_State* L = luaZev::getLuaState();
        // The chunk resets the global list and leaves the handler table on top of the stack. The
        // luaL_ref call below pops that table and keeps it in the registry, so nothing may be
        // pushed in between.
        EXPECT_EQ(luaL_dostring(L, "heard = {}\n"
                                   "return { onModuleInventoryUpdated = function(self, ok) heard[#heard + 1] = ok end }"),
                  0);
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(luaL_ref(L, LUA_REGISTRYINDEX));
        base->setListener(listener);
        return base;
    }

    // Joins the recorded flags, giving "1" after one good update and an empty text when the
    // handler was never called. The test can still call it after the base is released, since the
    // list is a global of the script state and not part of the base.
    static std::string heard() {
        lua_State* L = luaZev::getLuaState();
        luaL_dostring(L, "return table.concat(heard, ',')");
        // The text is copied before the pop, because Lua only guarantees the pointer while the
        // value is on the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    // Names of the actions of every batch the server saw, in order.
    std::vector<std::vector<std::string>> sentBatches() const {
        // One inner list is kept per request, so two actions sent together can be told from two
        // separate sends.
        std::vector<std::vector<std::string>> batches;
        for (const auto& request : requestsTo(kOwnerActions)) {
            std::vector<std::string> names;
            for (const auto& action : actionsOf(request)) names.push_back(action.name());
            batches.push_back(names);
        }
        return batches;
    }
};

TEST_F(InventoryRequestsTest, TheReloadAnswerReplacesTheInventoryAndOnlyOneRequestWaits) {
    StarBase* base = enterWithModules();
    ASSERT_NE(base, nullptr);
    Inventory& inventory = base->getInventory();
    ASSERT_EQ(inventory.getNumModules(), 2);

    server.setAnswer(kPlayerModules, GameServer::success(modulesWith(9, {5, 6, 7}).SerializeAsString()));
    // Holding the answer back keeps the first request in flight, so the second call is certain to
    // meet it. That call returns false and raises one assertion.
    server.setBehaviour(kPlayerModules, support::Behaviour::hang);
    ASSERT_TRUE(inventory.requestCurrentModules());
    EXPECT_FALSE(inventory.requestCurrentModules());
    EXPECT_EQ(asserts.take(), (Texts{"can"}));
    // Normal answering is restored for the repeated request at the end of the test as well, not
    // just for the one being released.
    server.setBehaviour(kPlayerModules, support::Behaviour::answer);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntilSeen(EVENT_MODULE_INVENTORY_UPDATED));

    // Comparing the whole vector also proves that the event came exactly once.
    EXPECT_EQ(events.dataOf<intptr_t>(EVENT_MODULE_INVENTORY_UPDATED), std::vector<intptr_t>{1});
    EXPECT_EQ(heard(), "1");
    EXPECT_EQ(inventory.getNumSlots(), 9);
    // Three modules, not five: the answer replaces the two old ones and does not add to them, so
    // uid 1 is gone too.
    ASSERT_EQ(inventory.getNumModules(), 3);
    // The highest level comes first. The uids were given as 5, 6, 7 with equal levels, so index 0
    // holds uid 7.
    EXPECT_EQ(inventory.getModule(0)->getUID(), 7u) << "sorted by level";
    EXPECT_EQ(inventory.getModuleByUID(1), nullptr);
    const auto requests = requestsTo(kPlayerModules);
    // A single entry shows that the refused second call never reached the server.
    ASSERT_EQ(requests.size(), 1u) << "the path is the base URL, a slash and the name";
    EXPECT_FALSE(inventory.isRequesting());
    EXPECT_TRUE(inventory.requestCurrentModules()) << "free again once answered";
    EXPECT_TRUE(pumpUntilSeen(EVENT_MODULE_INVENTORY_UPDATED, 2));
}

// A base that ends while its modules are asked for gives the request up: no answer lands and nothing is told.
TEST_F(InventoryRequestsTest, ABaseReleasedWhileItsModulesAreAskedForGivesTheRequestUp) {
    StarBase* base = enterWithModules();
    ASSERT_NE(base, nullptr);
    server.setBehaviour(kPlayerModules, support::Behaviour::hang);
    ASSERT_TRUE(base->getInventory().requestCurrentModules());
    // The release must hit a transfer that is really under way, so the test first waits until the
    // server has logged the request.
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(kPlayerModules).size() == 1; }));
    // From here on the base pointer is dead, and the rest of the test reads only the rig, the
    // events and the script state.
    gameAPI::profile::releaseStarBase();
    // This wait comes before the hang is released, so the handle count can only drop because the
    // client let go, not because an answer arrived.
    EXPECT_TRUE(pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; }, std::chrono::seconds(5)))
        << "the hanging transfer is given up";
    server.releaseHangs();
    // A few frames give a late answer the chance to be delivered, without which the two checks
    // below would prove little.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(events.count(EVENT_MODULE_INVENTORY_UPDATED), 0u);
    EXPECT_EQ(heard(), "");
}

TEST_F(InventoryRequestsTest, AFailedAnswerPostsTheRequestErrorAndKeepsTheInventory) {
    StarBase* base = enterWithModules();
    ASSERT_NE(base, nullptr);
    server.setAnswer(kPlayerModules, GameServer::success(""));
    // The HTTP status alone makes this fail. Such a failure is told by the request error event,
    // and the update event and the script handler stay silent.
    server.setBehaviour(kPlayerModules, support::Behaviour::http500);
    ASSERT_TRUE(base->getInventory().requestCurrentModules());
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(events.count(EVENT_MODULE_INVENTORY_UPDATED), 0u);
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(base->getInventory().getNumModules(), 2);
    // The request flag must be cleared on failure too, or later reloads would be refused.
    EXPECT_FALSE(base->getInventory().isRequesting());
}

// An answer that is no inventory is damaged input: logged, reported as a failed update, never asserted.
TEST_F(InventoryRequestsTest, AnUnreadableAnswerIsLoggedAndReportedAsAFailedUpdate) {
    StarBase* base = enterWithModules();
    ASSERT_NE(base, nullptr);
    // The envelope reports success and only the payload is bad, so this takes the update path with
    // flag 0 and not the request error path. The byte 0x07 plus the 17 characters after it make
    // the 18 bytes named in the log line.
    server.setAnswer(kPlayerModules, GameServer::success("\x07 not an inventory"));
    logCapture.start();
    ASSERT_TRUE(base->getInventory().requestCurrentModules());
    ASSERT_TRUE(pumpUntilSeen(EVENT_MODULE_INVENTORY_UPDATED));
    EXPECT_NE(logCapture.take().find("Module inventory answer couldn't be read (18 bytes)"), std::string::npos);
    EXPECT_EQ(events.dataOf<intptr_t>(EVENT_MODULE_INVENTORY_UPDATED), std::vector<intptr_t>{0});
    EXPECT_EQ(heard(), "0");
    // The two modules survive, so a payload that can't be read must not clear the old inventory.
    EXPECT_EQ(base->getInventory().getNumModules(), 2);
    EXPECT_EQ(asserts.take(), Texts{});
}

TEST_F(InventoryRequestsTest, ARemovalAndAHeroOnItsPadAreSentAtOnce) {
    StarBase* base = enterWithModules();
    ASSERT_NE(base, nullptr);
    // Requests made while entering the base are dropped, so the batch indices below start at the
    // removal.
    server.clearRequests();
    ASSERT_TRUE(base->getInventory().removeModule(base->getInventory().getModuleByUID(2), true));
    // Nothing here flushes the action queue; the test only pumps frames, so the batch must have
    // been sent by the removal itself.
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kOwnerActions).empty(); }));
    EXPECT_EQ(sentBatches(), (std::vector<std::vector<std::string>>{{"modules_remove_object"}}));

    const StarBase::BuildingList* pads = base->getBuildingsOfType(gameAPI::Building::btHeroPad);
    ASSERT_TRUE(pads && !pads->empty());
    auto* pad = static_cast<gameAPI::HeroPad*>(pads->front());
    gameAPI::heroes::Hero hero;
    hero.type = gameAPI::heroes::tank;
    hero.level = 2;
    ASSERT_TRUE(base->getHeroesInventory().addHero(hero));
    ASSERT_TRUE(pad->setHero(gameAPI::heroes::tank));
    // Placing the same hero again is not skipped: it sends a disable followed by an enable, both
    // in one batch.
    ASSERT_TRUE(pad->setHero(gameAPI::heroes::tank));
    // The log isn't cleared after the removal, so the total is three: the removal at index 0 and
    // the two placements at 1 and 2. Waiting for all three also keeps the indexing below in range.
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(kOwnerActions).size() >= 3; }));
    const auto batches = sentBatches();
    EXPECT_EQ(batches[1], std::vector<std::string>{"hero_enable_to_defense"});
    EXPECT_EQ(batches[2], (std::vector<std::string>{"hero_disable_to_defense", "hero_enable_to_defense"}));
    EXPECT_EQ(pad->getHeroType(), gameAPI::heroes::tank);
    // NUM is refused with a plain false, and the next line shows that no assertion is raised for
    // it.
    EXPECT_FALSE(pad->setHero(gameAPI::heroes::NUM));
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace session_test
