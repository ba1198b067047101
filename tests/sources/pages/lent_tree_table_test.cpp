// Every place that lends a property-list tree to the scripts, found by searching for engine_export::lendTree,
// engine_export::lendUntilFreed and the ScriptElem pushes of the exports and callbacks, is a row (the local
// profile's, which need an own base, are rows of the local profile's test). In each row the script frees the tree it was lent
// through the lender's own way, the lender frees the tree it holds, or the script frees a sibling tree; every
// handle into a freed tree then answers as invalid (a freed tree ends its loans, whoever frees it), the others
// still read their trees, and the lender's state stays consistent.

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Ratings/Ratings.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "sources/network/GSProtocol/GSAsync.h"
#include "sources/pages/popupQueue.h"
#include "sources/root/client_export.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/support/engine_rig.h"

namespace {

using script_run::run;

// A dictionary {x = 42} as the cache reads it back.
// The star base's interface to the scripts, for the answers it lends.
GameAPIEventHandler gBaseHandler;

// The two documents the rows read through config_get, by the scripts' numbers.
static_assert(ctAd == 37 && ctPvpDuel == 38);

const char* const kCached = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>x</key><integer>42</integer>"
                            "</dict></plist>";

class LentTreeTableTest : public support::EngineRig {
protected:
    LentTreeTableTest() : EngineRig({.through = "plist::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            client_export::registerAll();
            luaExportFunctions({{"test_deliver", luaFunction<&deliver>},
                                {"test_ratingsClear", luaFunction<&ratings::clear>},
                                {"test_recruitingRelease", luaFunction<&recruiting::shutdown>},
                                {"test_deliverGSAsync", luaFunction<&deliverGSAsync>},
                                {"test_deliverWarRating", luaFunction<&deliverWarRating>},
                                {"test_reloadConfig", luaFunction<&reloadConfig>},
                                {"test_restartConfig", luaFunction<&restartConfig>}});
        }
        config::init();
        luaZev::create(nullptr);
        cacheTwoRequests();
        big_request_loader::init();
        run("function dict(x) local d = plist_createNewDict() d:addInt('x', x) return d end\n"
            "function read(e) return e and e:isValid() and e:getElem('x'):getInt() or -1 end\n"
            "Handler = {}\n"
            "function Handler.on(failed, data) t = data if act then local a = act act = nil a() end "
            "during = read(t) end\n"
            "function Handler.onResponse(r) Handler.on(0, r:getInfo()) end\n"
            "function infoOf(name) for i = 0, popupQueue_size() - 1 do "
            "if popupQueue_keyAt(i) == name then return popupQueue_infoAt(i) end end end\n"
            "function GSHandler(handle, r) Handler.on(0, r:getInfo()) end\n"
            "GSAsync_setLuaHandlerName('GSHandler')\n"
            "BaseHandler = {onWarRatingLoaded = function(self, rating) Handler.on(0, rating) end}\n");
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, "BaseHandler");
        gBaseHandler.setLuaRef(obtainLuaRef(L, -1));
        lua_pop(L, 1);
    }
    void TearDown() override {
        big_request_loader::shutdown();
        popupQueue::clear();
        ratings::clear();
        recruiting::shutdown();
        gBaseHandler.setLuaRef(-1);
        luaZev::destroy();
        config::shutdown();
        EngineRig::TearDown();
    }
    // Two cached requests, "own" and "sibling", as a previous run left them.
    void cacheTwoRequests() {
        storage->writeFile(file::stDocuments, "big_requests_v2.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>own</key><integer>1</integer>"
                           "<key>sibling</key><integer>1</integer></dict></plist>");
        storage->writeFile(file::stDocuments, "big_req_own.plist", kCached);
        storage->writeFile(file::stDocuments, "big_req_sibling.plist", kCached);
    }
    void resetLenders() {
        run("popupQueue_remove('a') popupQueue_remove('b') if s and s:isValid() then s:clear() end");
        ratings::clear();
        recruiting::shutdown();
        big_request_loader::shutdown();
        cacheTwoRequests();
        big_request_loader::init();
    }
    // A game-server answer {x = 42} delivered to Handler.onResponse, its tree freed by its owner afterwards.
    static void deliver() {
        GSProtocol::Response response(nullptr, nullptr, "test", 200);
        response.info = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem(response.info).addInt("x", 42);
        engine_export::deliverResponse("Handler", "onResponse", response);
        plist::releaseElement(response.info);
    }
    // The same answer to the scripts' own requests, and the war rating to the star base's interface.
    static void deliverGSAsync() {
        GSProtocol::Response response(nullptr, nullptr, "test", 200);
        response.info = dictOf(42);
        GSAsync::onScriptRequestFinished(response);
        plist::releaseElement(response.info);
    }
    static void deliverWarRating() {
        plist::Element* rating = dictOf(42);
        gBaseHandler.onWarRatingLoaded(plist::Elem(rating));
        plist::releaseElement(rating);
    }
    // A new version of a document {x = x}, as a reload installs it; a restart reads the documents afresh.
    static void reloadConfig(int32_t index, int32_t x) { config::replaceConfig(index, dictOf(x), ""); }
    static void restartConfig() {
        config::shutdown();
        config::init();
    }
    static plist::Element* dictOf(int32_t x) {
        plist::Element* root = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem(root).addInt("x", x);
        return root;
    }
};

TEST_F(LentTreeTableTest, AFreedTreeEndsEveryLoanWhoeverFreesIt) {
    struct Row {
        const char* lender;
        bool callback;        // the lender calls Handler.on with the tree lent for the call, and act runs inside
        const char* lend;     // leaves the lent handle in t
        const char* sibling;  // leaves a handle to a sibling tree {x = 7} in s
        const char* ends[3];  // the script frees t's tree through the lender; the lender frees it; a sibling goes
        const char* state;    // the lender's state afterwards
        // Per variant: the read of t right after the act, the read of t afterwards, the read of s, the state.
        const char* expected[3];
    };
    const Row rows[] = {
        {"popupQueue_infoAt", false, "popupQueue_add('a', dict(42)) t = infoOf('a')",
         "popupQueue_add('b', dict(7)) s = infoOf('b')",
         {"popupQueue_remove('a')", "popupQueue_add('a', dict(3))", "popupQueue_remove('b')"}, "popupQueue_size()",
         {"-1 -1 7 1", "-1 -1 7 2", "42 42 -1 1"}},
        {"ratings_playerProfileData", false, "t = ratings_playerProfileData() t:addInt('x', 42)",
         "s = ratings_globalRatingData() s:addInt('x', 7)",
         {"ratings_playerProfileData()", "test_ratingsClear()", "ratings_globalRatingData()"},
         "ratings_playerProfileData():isValid()", {"-1 -1 7 true", "-1 -1 -1 true", "42 42 -1 true"}},
        {"ratings_corporationRatingData", false, "t = ratings_corporationRatingData() t:addInt('x', 42)",
         "s = ratings_countryRatingData() s:addInt('x', 7)",
         {"ratings_corporationRatingData()", "test_ratingsClear()", "ratings_countryRatingData()"},
         "ratings_corporationRatingData():isValid()", {"-1 -1 7 true", "-1 -1 -1 true", "42 42 -1 true"}},
        {"recruiting_playerRecruitingRequest", false, "t = recruiting_playerRecruitingRequest() t:addInt('x', 42)",
         "s = recruiting_getReqruitingBoardState() s:addInt('x', 7)",
         {"recruiting_playerRecruitingRequest()", "test_recruitingRelease()", "recruiting_getReqruitingBoardState()"},
         "recruiting_getReqruitingBoardState():isValid()", {"-1 -1 7 true", "-1 -1 -1 true", "42 42 -1 true"}},
        // The handler clears its own request and reads on; keeps the tree past the call; clears a sibling request.
        {"big_request_loader handler", true, "big_request_loader_query('own', 'Handler', 'on', false)",
         "s = plist_createNewDict() s:addInt('x', 7)",
         {"big_request_loader_clear('own')", "", "big_request_loader_clear('sibling') s:clear()"},
         "tostring(big_request_loader_query('own', 'Handler', 'on', false)) .. ' ' .. "
         "tostring(big_request_loader_query('sibling', 'Handler', 'on', false))",
         {"-1 -1 7 false true", "42 -1 7 true true", "42 -1 -1 true false"}},
        // A server answer: the handler's clear only drops its own handle (a lent root is not the scripts' to free).
        {"server answer handler", true, "test_deliver()", "s = plist_createNewDict() s:addInt('x', 7)",
         {"t:clear()", "", "s:clear()"}, "read(lent)", {"-1 -1 7 -1", "42 -1 7 -1", "42 -1 -1 -1"}},
        // The same for the scripts' own requests and for the war rating the star base's interface passes on.
        {"GSAsync handler", true, "test_deliverGSAsync()", "s = plist_createNewDict() s:addInt('x', 7)",
         {"t:clear()", "", "s:clear()"}, "read(lent)", {"-1 -1 7 -1", "42 -1 7 -1", "42 -1 -1 -1"}},
        {"onWarRatingLoaded", true, "test_deliverWarRating()", "s = plist_createNewDict() s:addInt('x', 7)",
         {"t:clear()", "", "s:clear()"}, "read(lent)", {"-1 -1 7 -1", "42 -1 7 -1", "42 -1 -1 -1"}},
        // Documents are lent until they are freed: a new version of the document, a restart of the documents, a
        // new version of another document.
        {"config_get", false, "test_reloadConfig(37, 42) t = config_get(37)",
         "test_reloadConfig(38, 7) s = config_get(38)",
         {"test_reloadConfig(37, 3)", "test_restartConfig()", "test_reloadConfig(38, 3)"}, "read(config_get(37))",
         {"-1 -1 7 3", "-1 -1 -1 42", "42 42 -1 42"}},
        // The hero module holds no settings in this build: the handle answers as invalid whatever ends.
        {"HeroUpdateLogic.getHeroInfo", false, "t = HeroUpdateLogic:getHeroInfo()",
         "s = plist_createNewDict() s:addInt('x', 7)", {"t = HeroUpdateLogic:getHeroInfo()", "", "s:clear()"},
         "HeroUpdateLogic:getHeroInfo():isValid()", {"-1 -1 7 false", "-1 -1 7 false", "-1 -1 -1 false"}},
    };
    const char* const variants[] = {"own", "held", "sibling"};
    for (const Row& row : rows) {
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(row.lender) + ", " + variants[v]);
            logCapture.start();
            run("t = nil s = nil during = nil");
            run(row.sibling);
            if (row.callback) {
                run(std::string("act = function() lent = t ") + row.ends[v] + " end");
                run(row.lend);
                EXPECT_EQ(run("return act"), "nil") << "the act ran";
            } else {
                run(row.lend);
                run(row.ends[v]);
                run("during = read(t)");
            }
            const std::string reads = "return during .. ' ' .. read(t) .. ' ' .. read(s) .. ' ' .. tostring(";
            EXPECT_EQ(run(reads + row.state + ")"), row.expected[v]);
            logCapture.take();
            resetLenders();
        }
    }
    // Every handle to a document shares its one loan, however often the scripts ask.
    plist::Element* document = config::get(ctAd);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(engine_export::lendUntilFreed(document).tree, engine_export::lendUntilFreed(document).tree);
    EXPECT_EQ(asserts.take(), Texts{});
}

}  // namespace
