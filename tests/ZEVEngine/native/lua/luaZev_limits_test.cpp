// A script cannot hold the client: a call that runs past its instruction limit is stopped, a heap that grows past
// its limit fails as a memory error, and a failure that repeats is logged once with its count.

#include <gmock/gmock.h>

#include <string>

#include "ZEVEngine/native/common/settings.h"
#include "tests/ZEVEngine/native/lua/lua_fixture.h"

using ::testing::HasSubstr;

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LuaLimitsTest : public LuaFixture {
protected:
    void TearDown() override {
        LuaFixture::TearDown();
        settings::set(settings::siScriptInstructionLimit, nullptr);
        settings::set(settings::siScriptMemoryLimit, nullptr);
    }
};

TEST_F(LuaLimitsTest, ARunawayCallIsStoppedAndTheStateGoesOn) {
    settings::set(settings::siScriptInstructionLimit, "2000000");
    writeData("scripts/spin.lua", "function spin()\n  while true do end\nend\n"
                                  "function shielded()\n  while true do pcall(spin) end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/spin.lua", file::stData));
    // Caught or not, inside a coroutine or not, the call ends.
    for (const char* call : {"spin()", "shielded()", "coroutine.wrap(spin)()",
                             "while true do coroutine.resume(coroutine.create(spin)) end"}) {
        errors().clear();
        EXPECT_FALSE(run(call)) << call;
        ASSERT_FALSE(errors().empty()) << call;
        EXPECT_THAT(errors()[0], HasSubstr("ran past its limit of 2000000 instructions")) << call;
    }
    EXPECT_THAT(errors()[0], HasSubstr("script 'scripts/spin.lua' stopped in function"));
    // Each call has its own budget: work below it runs whole, later calls too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(eval("(function() local n = 0 for i = 1, 300000 do n = n + 1 end return n end)()"),
                                          "300000");
}

TEST_F(LuaLimitsTest, AHeapPastItsLimitFailsAsAMemoryErrorAndTheStateGoesOn) {
    settings::set(settings::siScriptMemoryLimit, "16777216");
    create();
    logCapture.start();
    EXPECT_FALSE(run("hoard = {} for i = 1, 64 do hoard[i] = string.rep('x', 1048576) .. i end"));
    EXPECT_FALSE(run("hoard[#hoard + 1] = string.rep('y', 4194304)"));
    const std::string log = logCapture.take();
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[0], "not enough memory");
    EXPECT_THAT(log, HasSubstr("Script memory limit reached"));
    EXPECT_EQ(log.find("Script memory limit reached"), log.rfind("Script memory limit reached")) << "logged once";
    EXPECT_GE(std::stoi(eval("#hoard")), 5);
    // Freed memory is there again; the program's own calls between scripts are never refused.
    EXPECT_TRUE(run("hoard = nil collectgarbage() kept = #string.rep('z', 4194304)"));
    EXPECT_EQ(eval("kept"), "4194304");
}

TEST_F(LuaLimitsTest, ARepeatedFailureIsLoggedOnceWithItsCount) {
    writeData("scripts/page.lua", "Page = {}\nfunction Page.onUpdate(dt) missing(dt) end\n"
                                  "function Page.other() error('other') end\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/page.lua", file::stData));
    logCapture.start();
    for (int frame = 0; frame < 50; ++frame) {
        callLuaProc("Page", "onUpdate", 0.1f);
        callLuaProc("Page", "other");
    }
    std::string log = logCapture.take();
    EXPECT_EQ(occurrences(log, "attempt to call global 'missing'"), 2) << "once, and in the count at 10:\n" << log;
    EXPECT_EQ(occurrences(log, "stack traceback:"), 2) << log;
    EXPECT_THAT(log, HasSubstr("The script error above was repeated 10 more times: [string \"scripts/page.lua\"]:2: "
                               "attempt to call global 'missing'"));
    EXPECT_THAT(log, HasSubstr("The script error above was repeated 10 more times: [string \"scripts/page.lua\"]:3: other"));
    // The counts not yet logged are logged when the state closes.
    logCapture.start();
    luaZev::destroy();
    log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("repeated 49 more times: [string \"scripts/page.lua\"]:2: attempt to call global 'missing'"));
    EXPECT_THAT(log, HasSubstr("repeated 49 more times: [string \"scripts/page.lua\"]:3: other"));
}

}  // namespace
