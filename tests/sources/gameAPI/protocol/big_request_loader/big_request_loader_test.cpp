// The big-request cache with downloads from the content server on 127.0.0.1 and a real script handler: cached
// answers, the wait for a URL, temporary requests, released handlers, refused names and cleared files.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/model_scripts/model_interface.h"

namespace {

// The single value 42 is what the script handler reads back, so a 42 in Cache.top proves that the
// whole document was downloaded, parsed and handed over.
const char* const kRatings =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>top</key><integer>42</integer></dict></plist>";

// Holds the content server and a Lua state whose global table Cache records what the handler was
// given. The tests read their results from that table and from Documents, so a check on the
// handler needs a live Lua state.
class BigRequestLoaderTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(content.start());
        content.setFile("ratings.plist", kRatings);
        content.setFile("broken.plist", "no property list");
        support::registerModelInterface();
        // SetUp runs for each test but the export list belongs to the process, so the static flag
        // adds the two functions once, before the first Lua state is created.
        static bool registered = false;
        if (!registered) {
            registered = true;
            luaExportFunctions({{"test_clear", luaFunction<&big_request_loader::clear>},
                                {"test_clearTemporary", luaFunction<&big_request_loader::clearTemporaryOlderThan>}});
        }
        luaZev::create(nullptr);
        // The handler counts its calls and stores what it got. With no data it sets top to nil, so
        // a value from an earlier call cannot pass for a new one.
        const char* handler =
            "Cache = {calls = 0}\n"
            "function Cache.onData(failed, data)\n"
            "  Cache.calls = Cache.calls + 1\n"
            "  Cache.failed = failed\n"
            "  Cache.top = data and data:getElem('top'):getInt() or nil\n"
            "end\n";
        ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), handler), 0);
        big_request_loader::init();
    }
    void TearDown() override {
        // The loader stops first because it calls handlers in the Lua state, which is destroyed on
        // the next line.
        big_request_loader::shutdown();
        luaZev::destroy();
        content.stop();
        SessionRig::TearDown();
    }

    std::string urlOf(const std::string& path) const { return content.url(false) + path; }
    int32_t calls() const { return global("calls"); }
    // Reads one field of Cache by running a small chunk. Nil becomes -1, which keeps "no data"
    // apart from a real 0. The field has to be a number: lua_tointeger gives 0 for a Lua boolean,
    // so failed is expected to arrive as 0 or 1. The pop leaves the Lua stack as it was.
    int32_t global(const char* field) const {
        lua_State* L = luaZev::getLuaState();
        luaL_dostring(L, (std::string("return Cache.") + field).c_str());
        const auto value = static_cast<int32_t>(lua_isnil(L, -1) ? -1 : lua_tointeger(L, -1));
        lua_pop(L, 1);
        return value;
    }
    bool documentExists(const std::string& path) const { return storage->fileExists(file::stDocuments, path); }
    std::string index() const { return storage->readFile(file::stDocuments, "big_requests_v2.plist"); }

    support::ContentServer content;
};

TEST_F(BigRequestLoaderTest, ARequestWaitsForItsUrlAndIsThenServedFromTheCacheAtOnce) {
    EXPECT_FALSE(big_request_loader::query("ratings", "Cache", "onData", false));
    // Half a tenth of a second gives a wrongly started request time to show itself; checking the
    // counter at once would prove nothing.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls(), 0) << "no URL yet";
    big_request_loader::setUrl("ratings", urlOf("ratings.plist").c_str());
    ASSERT_TRUE(pumpUntil([this] { return calls() == 1; }));
    EXPECT_EQ(global("failed"), 0);
    EXPECT_EQ(global("top"), 42);
    EXPECT_TRUE(documentExists("big_req_ratings.plist"));
    EXPECT_NE(index().find("ratings"), std::string::npos);

    // A true answer means the handler has already run inside the call, so the counter is checked
    // without pumping. The false answer above meant that the call comes later.
    EXPECT_TRUE(big_request_loader::query("ratings", "Cache", "onData", false));
    EXPECT_EQ(calls(), 2) << "called before the query returned";

    // Shutting down and starting again drops what is in memory, so this answer has to come from
    // big_req_ratings.plist. The request count of 1 at the end shows that neither the second nor
    // the third query went to the server.
    big_request_loader::shutdown();
    big_request_loader::init();
    EXPECT_TRUE(big_request_loader::query("ratings", "Cache", "onData", false)) << "read back from its file";
    EXPECT_EQ(calls(), 3);
    EXPECT_EQ(global("top"), 42);
    EXPECT_EQ(content.requests().size(), 1u);
}

TEST_F(BigRequestLoaderTest, TemporaryRequestsAreNeverWrittenAndAreClearedWhenOld) {
    // Order decides the kind of entry: setUrl comes first here and makes the name a lasting one,
    // so the temporary flag of the query that follows changes nothing and the file is written.
    big_request_loader::setUrl("chat", urlOf("ratings.plist").c_str());
    EXPECT_FALSE(big_request_loader::query("chat", "Cache", "onData", true)) << "set before: a known, lasting name";
    ASSERT_TRUE(pumpUntil([this] { return calls() == 1; }));
    EXPECT_TRUE(documentExists("big_req_chat.plist"));

    // Asked before any URL is known, the name becomes temporary. Its data reaches the handler and
    // answers later queries from memory, but neither a file nor an index entry appears.
    EXPECT_FALSE(big_request_loader::query("temp", "Cache", "onData", true));
    big_request_loader::setUrl("temp", urlOf("ratings.plist").c_str());
    ASSERT_TRUE(pumpUntil([this] { return calls() == 2; }));
    EXPECT_EQ(global("top"), 42);
    EXPECT_FALSE(documentExists("big_req_temp.plist"));
    EXPECT_EQ(index().find("temp"), std::string::npos);

    EXPECT_TRUE(big_request_loader::query("temp", "Cache", "onData", true));
    // The argument works as a limit in time and not as an age: 0 leaves the entry alone, while
    // INT32_MAX, which lies after its last use, removes it.
    big_request_loader::clearTemporaryOlderThan(0);
    EXPECT_TRUE(big_request_loader::query("temp", "Cache", "onData", true)) << "not older than 0";
    big_request_loader::clearTemporaryOlderThan(INT32_MAX);
    EXPECT_FALSE(big_request_loader::query("temp", "Cache", "onData", true)) << "cleared: waits for a URL again";
}

TEST_F(BigRequestLoaderTest, AReleasedBaseSilencesTheHandlerAndAFailedDownloadReportsFailure) {
    big_request_loader::setUrl("ratings", urlOf("ratings.plist").c_str());
    EXPECT_FALSE(big_request_loader::query("ratings", "Cache", "onData", false));
    // The event drops the waiting handler but not the download. The file still arrives, which is
    // the sign that the answer was processed, and the further 20 ms would catch a late call.
    event::fire(EVENT_STAR_BASE_RELEASED, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return documentExists("big_req_ratings.plist"); }));
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(calls(), 0);

    // One file is served but is no property list, the other is not served at all. Both must end in
    // the same way: one call with failed at 1 and no data. The counter is read anew in each round
    // because it keeps rising through the test.
    for (const char* path : {"broken.plist", "missing.plist"}) {
        SCOPED_TRACE(path);
        const int32_t before = calls();
        big_request_loader::setUrl(path, urlOf(path).c_str());
        EXPECT_FALSE(big_request_loader::query(path, "Cache", "onData", false));
        ASSERT_TRUE(pumpUntil([&] { return calls() == before + 1; }));
        EXPECT_EQ(global("failed"), 1);
        EXPECT_EQ(global("top"), -1) << "no data";
    }
}

TEST_F(BigRequestLoaderTest, NamesThatLeaveTheFolderAreRefusedAndClearDeletesTheFile) {
    // The names cover a climb to the parent, both kinds of slash and a bare parent folder. A
    // refusal counts as an answer, so query returns true after calling the handler with failed at
    // 1.
    for (const char* name : {"../x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(name);
        const int32_t before = calls();
        big_request_loader::setUrl(name, urlOf("ratings.plist").c_str());
        EXPECT_TRUE(big_request_loader::query(name, "Cache", "onData", false));
        EXPECT_EQ(calls(), before + 1);
        EXPECT_EQ(global("failed"), 1);
    }
    // The pause lets a request for a refused name reach the server, so that the empty request list
    // means something.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(content.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(storage->pathOf(file::stDocuments, "x.plist")));

    big_request_loader::setUrl("ratings", urlOf("ratings.plist").c_str());
    EXPECT_FALSE(big_request_loader::query("ratings", "Cache", "onData", false));
    ASSERT_TRUE(pumpUntil([this] { return documentExists("big_req_ratings.plist"); }));
    // Clearing has to remove the file and its index entry together; an entry left alone would
    // promise data that is no longer there.
    big_request_loader::clear("ratings");
    EXPECT_FALSE(documentExists("big_req_ratings.plist"));
    EXPECT_EQ(index().find("ratings"), std::string::npos);
}

// The tree lent to a handler may be freed by the handler itself (its own request cleared, or the temporary ones
// dropped) while it still reads it, or the handler clears a sibling: every read after the free answers as invalid,
// the loan ends with the call, the cache stays consistent and a cleared request can be had again.
TEST_F(BigRequestLoaderTest, AHandlerMayFreeTheTreeItWasLentOrASiblingsAndReadOnSafely) {
    lua_State* L = luaZev::getLuaState();
    // The handler takes the act out of Cache before running it, so it runs once, and runs it
    // before reading the tree, so the read meets whatever the act freed. It reports -2 for an
    // invalid tree, distinct from -1 for nil and from 42. Cache.kept holds the tree beyond the
    // call for a later check.
    ASSERT_EQ(luaL_dostring(L,
                            "function Cache.onRead(failed, data)\n"
                            "  Cache.calls = Cache.calls + 1\n"
                            "  local act = Cache.act\n"
                            "  Cache.act = nil\n"
                            "  if act then act() end\n"
                            "  Cache.kept = data\n"
                            "  Cache.top = data:isValid() and data:getElem('top'):getInt() or -2\n"
                            "end\n"),
              0);
    struct Row {
        const char* name;
        const char* act;
        bool temporary;
        int32_t top;  // the handler's read after the act
        bool cached;  // the request still answers at once afterwards
    } rows[] = {
        {"the handler clears its own request", "test_clear(Cache.name)", false, -2, false},
        {"the handler drops the temporary requests, its own among them", "test_clearTemporary(2147483647)", true, -2,
         false},
        {"the handler clears a sibling", "test_clear('sibling')", false, 42, true},
        {"the handler only reads", "", false, 42, true},
    };
    // Brings a name into the cache and expects that it was not there before. The counter is
    // captured by value, so the wait ends with the call that belongs to this download.
    const auto download = [this](const std::string& name, bool temporary) {
        const int32_t before = calls();
        // Asked first, so that a temporary one is made temporary; it waits for its URL.
        EXPECT_FALSE(big_request_loader::query(name.c_str(), "Cache", "onData", temporary));
        big_request_loader::setUrl(name.c_str(), urlOf("ratings.plist").c_str());
        return pumpUntil([this, before] { return calls() == before + 1; });
    };
    // The sibling is a lasting request, so the row that drops the temporary ones must leave it
    // cached.
    ASSERT_TRUE(download("sibling", false));
    int32_t round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh name per row, own0 to own3, keeps one row's cached or cleared state from
        // deciding the next.
        const std::string name = "own" + std::to_string(round++);
        ASSERT_TRUE(download(name, row.temporary));
        // The act is wrapped in a function, so Cache.name is looked up when the handler runs it.
        // An empty act still gives a valid function that does nothing.
        ASSERT_EQ(luaL_dostring(L, ("Cache.name = '" + name + "' Cache.act = function() " + row.act + " end").c_str()),
                  0);
        EXPECT_TRUE(big_request_loader::query(name.c_str(), "Cache", "onRead", row.temporary)) << "cached: at once";
        EXPECT_EQ(global("top"), row.top);
        // The boolean is turned into 1 or 0 because global() reads numbers. The tree is invalid
        // here even in rows that cleared nothing: a script may not keep it past the call.
        ASSERT_EQ(luaL_dostring(L, "Cache.top = Cache.kept:isValid() and 1 or 0"), 0);
        EXPECT_EQ(global("top"), 0) << "the loan ended with the call";
        // For a cleared row this query does two jobs: its false answer shows that the entry is
        // gone, and it puts the request back with its temporary flag, ready for the URL set below.
        EXPECT_EQ(big_request_loader::query(name.c_str(), "Cache", "onData", row.temporary), row.cached);
        if (!row.cached) {
            // Cleared: it waits for its URL again and then comes back whole.
            const int32_t before = calls();
            big_request_loader::setUrl(name.c_str(), urlOf("ratings.plist").c_str());
            ASSERT_TRUE(pumpUntil([this, before] { return calls() == before + 1; }));
            EXPECT_EQ(global("top"), 42);
        }
        // The expectation is taken from the text of the act, so a new row that clears the sibling
        // must name it there.
        const bool siblingCleared = std::string(row.act).find("sibling") != std::string::npos;
        EXPECT_EQ(big_request_loader::query("sibling", "Cache", "onData", false), !siblingCleared);
        if (siblingCleared) {
            const int32_t before = calls();
            // The sibling is downloaded again because the next row expects to find it cached.
            big_request_loader::setUrl("sibling", urlOf("ratings.plist").c_str());
            ASSERT_TRUE(pumpUntil([this, before] { return calls() == before + 1; }));
        }
    }
}

}  // namespace
