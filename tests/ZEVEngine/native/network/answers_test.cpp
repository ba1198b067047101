/*
 * Sends requests through the game-server layer to a test server and checks what the layer reports
 * when each one ends. A table pairs server behaviours with the expected status, error and data,
 * and further tests cover computed answers, the growth and limit of the receive buffer, and the
 * debug flag. Each test registers its answer, starts the layer, makes a request and pumps until
 * the finish event arrives. Events are cleared between requests because the layer may reuse a
 * request record, and an old event could then pass for the new one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/ZEVEngine/native/network/flood_server.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"

namespace {

using support::Behaviour;
using support::GameServer;
using Status = GSProtocol::Response::Status;

// One row of the table: what the server holds and how it delivers it, followed by the fields
// expected in the finish event. hasInfo tells whether a parsed value must come with the event.
struct AnswerCase {
    const char* name;
    Behaviour behaviour;
    // Picks the payload registered for the action, while behaviour picks how it is sent. With
    // noAnswer nothing is registered, and the server itself replies "Unknown action".
    enum { plistData, rawData, serverError, unknownError, noAnswer } answer;
    int32_t status;
    int32_t errorCode;
    const char* errorName;
    const char* errorMessage;
    const char* data;  // null: not checked
    bool hasInfo;
};

// An error named by the server keeps its own code and texts, such as 4100, and a failure without
// one becomes -1. Replies that cannot be used give -100 and broken connections -101, whereas HTTP
// 503 keeps its number. An empty data string demands that no data is reported, so a partly
// received body must not reach the caller; a null skips the check.
const AnswerCase kAnswerCases[] = {
    {"PlistData", Behaviour::answer, AnswerCase::plistData, Status::sCompleted, 0, "", "", nullptr, true},
    {"RawData", Behaviour::answer, AnswerCase::rawData, Status::sCompleted, 0, "", "", "raw message bytes", false},
    {"Chunked", Behaviour::chunked, AnswerCase::plistData, Status::sCompleted, 0, "", "", nullptr, true},
    {"BodyWithoutLength", Behaviour::closeDelimited, AnswerCase::plistData, Status::sCompleted, 0, "", "", nullptr,
     true},
    {"ServerError", Behaviour::answer, AnswerCase::serverError, Status::sFailed, 4100, "BaseUnderAttack",
     "Your base is under attack", nullptr, false},
    {"FailureWithoutError", Behaviour::answer, AnswerCase::unknownError, Status::sFailed, -1, "Error",
     "Unknown error", nullptr, false},
    {"Http500", Behaviour::http500, AnswerCase::plistData, Status::sFailed, -100, "Error", "Invalid response",
     "Internal Server Error", false},
    {"Http503", Behaviour::http503, AnswerCase::plistData, Status::sFailed, 503, "Error", "Service unavailable",
     "Service Unavailable", false},
    {"Garbage", Behaviour::garbage, AnswerCase::plistData, Status::sFailed, -100, "Error", "Invalid response", nullptr,
     false},
    {"SuccessWithoutServerTime", Behaviour::noServerTime, AnswerCase::plistData, Status::sFailed, -100, "Error",
     "Invalid response", nullptr, false},
    {"UnknownAction", Behaviour::answer, AnswerCase::noAnswer, Status::sFailed, -100, "Error", "Invalid response",
     "Unknown action", false},
    {"Reset", Behaviour::reset, AnswerCase::plistData, Status::sConnectionError, -101, "Error", "Connection error", "",
     false},
    {"PartialBody", Behaviour::partialBody, AnswerCase::plistData, Status::sConnectionError, -101, "Error",
     "Connection error", "", false},
};

class AnswerTest : public GSRig, public ::testing::WithParamInterface<AnswerCase> {};

// Registers the payload and behaviour of the row, runs one request to its end and compares the
// event field by field.
TEST_P(AnswerTest, MapsToStatusCodeAndTexts) {
    const AnswerCase& c = GetParam();
    switch (c.answer) {
    case AnswerCase::plistData: server.setAnswer(kAction, plistAnswer(7)); break;
    case AnswerCase::rawData: server.setAnswer(kAction, GameServer::success("raw message bytes")); break;
    case AnswerCase::serverError:
        server.setAnswer(kAction, GameServer::failure(4100, "BaseUnderAttack", "Your base is under attack"));
        break;
    // Built by hand to leave out the error details. The server time is set so that the missing
    // error is the only unusual thing about this answer.
    case AnswerCase::unknownError: {
        gs_protocol::Response answer;
        answer.set_text("no");
        answer.set_server_time(static_cast<int32_t>(std::time(nullptr)));
        answer.set_success(false);
        server.setAnswer(kAction, answer);
        break;
    }
    case AnswerCase::noAnswer: break;
    }
    server.setBehaviour(kAction, c.behaviour);
    ASSERT_TRUE(startLayer());

    GSRequest* handle = request();
    ASSERT_NE(handle, GS_HANDLE_INVALID);
    ASSERT_TRUE(pumpUntilFinished(handle));
    // The event is dereferenced without a null check, which relies on the assertion above that the
    // request finished.
    const SeenEvent& e = *finishedEvent(handle);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.errorCode, c.errorCode);
    EXPECT_EQ(e.errorName, c.errorName);
    EXPECT_EQ(e.errorMessage, c.errorMessage);
    EXPECT_EQ(e.hasInfo, c.hasInfo);
    if (c.hasInfo) {
        // The 7 is the value given to plistAnswer(7) above, read back from the parsed answer.
        EXPECT_EQ(e.infoValue, 7);
    }
    if (c.data) {
        EXPECT_EQ(e.data, c.data);
    }
    EXPECT_EQ(e.url, server.url(true) + kAction);
    // Holds for every row, connection errors included: the first attempt is final and no retry
    // event is posted.
    EXPECT_EQ(e.attempt, 1);
    EXPECT_TRUE(e.stats.present);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED).size(), 1u);
    EXPECT_TRUE(seenOf(EVENT_GS_REQUEST_RETRY).empty());
    // The queue empties after its only request.
    ASSERT_EQ(seenOf(EVENT_GS_QUEUE_EMPTY).size(), 1u);
    EXPECT_EQ(seenOf(EVENT_GS_QUEUE_EMPTY)[0].queue, GSProtocol::getDefaultQueue());
}

// Each row's name becomes part of the test name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ServerBehaviours, AnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

class ComputedAnswerTest : public GSRig {};

// The game server computes the answer from the request the layer signed and sent.
TEST_F(ComputedAnswerTest, ReachesTheCaller) {
    // Returns ten times the argument plus the number of arguments received, so the reply proves
    // both. "4" gives 4 * 10 + 1 = 41 and "25" gives 251; a lost or added argument would change
    // the sum.
    server.setAnswerer(kAction, [](const support::RecordedRequest& seen) {
        const std::string arg = seen.arg("arg").value_or("0");
        return plistAnswer(std::atoi(arg.c_str()) * 10 + static_cast<int32_t>(seen.envelope.args_size()));
    });
    ASSERT_TRUE(startLayer());
    for (const char* arg : {"4", "25"}) {
        events.clear();  // the layer hands out the same request record again
        KeyValues args;
        addKeyValue(args, "arg", arg);
        GSRequest* handle = GSProtocol::makeRequest(kAction, args, GSProtocol::getDefaultQueue());
        ASSERT_TRUE(pumpUntilFinished(handle));
        EXPECT_EQ(finishedEvent(handle)->status, Status::sCompleted);
        EXPECT_EQ(finishedEvent(handle)->infoValue, std::atoi(arg) * 10 + 1) << arg;
    }
}

class ReceiveBufferTest : public GSRig {};

// The first chunk sizes the buffer to the announced length; without one, growth doubles the capacity.
TEST_F(ReceiveBufferTest, GrowsOnceToTheAnnouncedLengthElseDoubles) {
    const gs_protocol::Response answer = GameServer::success(std::string(60000, 'x'));
    // The size of the whole serialized message, which is more than its 60000 bytes of text. The
    // announced case expects exactly this capacity, with no spare room.
    const uint32_t bodySize = static_cast<uint32_t>(answer.ByteSizeLong());
    server.setAnswer(kAction, answer);
    ASSERT_TRUE(startLayer());

    GSRequest* announced = request();
    ASSERT_TRUE(pumpUntilFinished(announced));
    EXPECT_EQ(finishedEvent(announced)->status, Status::sCompleted);
    EXPECT_EQ(finishedEvent(announced)->receiveCapacity, bodySize);
    EXPECT_EQ(finishedEvent(announced)->data.size(), 60000u);

    server.setBehaviour(kAction, Behaviour::chunked);
    events.clear();
    GSRequest* chunked = request();
    ASSERT_TRUE(pumpUntilFinished(chunked));
    EXPECT_EQ(finishedEvent(chunked)->status, Status::sCompleted);
    // Expects a single doubling of kReceiveBufferSize + 256. The figure depends on the body size,
    // so a longer test body could need another doubling and a different number here.
    EXPECT_EQ(finishedEvent(chunked)->receiveCapacity, 2 * (GSProtocol::kReceiveBufferSize + 256));
    EXPECT_EQ(finishedEvent(chunked)->data, std::string(60000, 'x'));
}

// Every game-server answer is bounded by its setting: a longer one, announced or streamed, is refused with a
// log line and the layer goes on answering the next request.
TEST_F(ReceiveBufferTest, AnswersPastTheLimitAreRefused) {
    // The limit is set before the layer starts. The 150000 byte answer passes it, while the small
    // action gets an answer well below it.
    settings::set(settings::siGameServerAnswerLimit, "100000");
    server.setAnswer(kAction, GameServer::success(std::string(150000, 'x')));
    server.setAnswer("proto_gs_api/test/small", plistAnswer(3));
    ASSERT_TRUE(startLayer());
    GSQueue* once = GSProtocol::createQueue(4, false, 15, 1, false);
    FloodServer flood;

    for (const std::string& url : {server.url(true) + kAction, flood.url() + "proto_gs_api/test/flood"}) {
        events.clear();
        logCapture.start();
        GSRequest* refused = request(url.c_str(), once);
        const bool finished = pumpUntilFinished(refused);
        // The log is taken before the assertion, which would leave the test on failure with the
        // capture still running.
        const std::string log = logCapture.take();
        ASSERT_TRUE(finished) << url;
        EXPECT_NE(finishedEvent(refused)->status, Status::sCompleted) << url;
        EXPECT_NE(log.find("Game server answer from '" + url +
                           "' is longer than its limit of 100000 bytes, the transfer is refused!\n"),
                  std::string::npos)
            << url;
        // The refusal has to come before the buffer grows past the limit, not after the data has
        // been stored.
        EXPECT_LE(finishedEvent(refused)->receiveCapacity, 100000u) << url;

        events.clear();  // the next request may reuse the refused one's record
        GSRequest* next = request("proto_gs_api/test/small", once);
        ASSERT_TRUE(pumpUntilFinished(next));
        EXPECT_EQ(finishedEvent(next)->status, Status::sCompleted);
        EXPECT_EQ(finishedEvent(next)->infoValue, 3);
    }
    // 64 << 20 is 67108864 bytes. The bound is far above the limit because data already in flight
    // may still be counted as sent.
    EXPECT_LT(flood.bytesSent(), uint64_t(64) << 20) << "the flood was cut early";
}

class DebugFlagTest : public GSRig {};

// The flag is off after the start, goes on with an answer that sets it, and outlasts a later
// answer that does not mention it.
TEST_F(DebugFlagTest, FollowsTheAnswersThatCarryIt) {
    gs_protocol::Response answer = plistAnswer(1);
    answer.set_debug(true);
    server.setAnswer(kAction, answer);
    ASSERT_TRUE(startLayer());
    EXPECT_FALSE(GSProtocol::isDebug());
    ASSERT_TRUE(pumpUntilFinished(request()));
    EXPECT_TRUE(GSProtocol::isDebug());

    server.setAnswer(kAction, plistAnswer(1));  // no debug field: the flag stays
    events.clear();
    ASSERT_TRUE(pumpUntilFinished(request()));
    EXPECT_TRUE(GSProtocol::isDebug());
}

}  // namespace
