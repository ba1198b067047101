// A script handed the record of a real game-server request (the test game server on loopback) while event 80
// delivers it: the fields read during the delivery, neutral answers after it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"

namespace {

using engine_script::eval;
using engine_script::run;

// Runs a script against a real request: the test server's answer finishes it, the finish event
// reaches deliver, and deliver hands the record to the Lua function onResponse. That function
// keeps the record and its info in globals, so the test can ask the same handles again once the
// delivery is over.
class EngineResponseScriptTest : public GSRig {
protected:
    void SetUp() override {
        GSRig::SetUp();
        engine_script::createState();
        event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &deliver);
    }
    void TearDown() override {
        // The handler goes before the state does, so no finish event can call into a closed state.
        event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &deliver);
        luaZev::destroy();
        GSRig::TearDown();
    }
    static void deliver(unsigned char, void* data) {
        // The cast holds only because the handler is subscribed to this one event, whose data is a
        // Response.
        engine_export::deliverResponse(nullptr, "onResponse", *static_cast<GSProtocol::Response*>(data));
    }
};

TEST_F(EngineResponseScriptTest, RecordAnswersDuringItsDeliveryOnly) {
    ASSERT_TRUE(run(R"(
        function onResponse(r)
            kept = r
            info = r:getInfo()
            during = table.concat({r:getStatus(), r:getErrorCode(), info:getElem('value'):getInt(),
                                   tostring(string.find(r:getUrl(), 'proto_gs_api/test/action', 1, true) ~= nil)}, ' ')
        end
    )"));
    server.setAnswer(kAction, plistAnswer(17));
    ASSERT_TRUE(startLayer());
    GSRequest* handle = request();
    ASSERT_TRUE(pumpUntilFinished(handle));
    // Status 0, error code 0, the 17 set in the answer, and a URL that contains the action's path.
    EXPECT_EQ(eval("during"), "0 0 17 true");

    logCapture.start();
    EXPECT_EQ(eval("kept:getStatus()"), "nil");
    EXPECT_EQ(eval("kept:getUrl()"), "nil");
    EXPECT_EQ(eval("info:isValid()"), "false");
    EXPECT_EQ(eval("info:getElem('value'):getInt()"), "0");
    logCapture.take();
}

}  // namespace
