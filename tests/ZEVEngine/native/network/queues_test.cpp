/*
 * Runs requests end to end against the local server to pin down retries, queue order,
 * cancellation, queue removal, the server clock and certificate checks. The usual path is to set
 * the server's answer and behaviour, start the layer, make a request, pump until its finished
 * event, then compare the recorded events with what the server received. Tests that expect nothing
 * to happen pump for a fixed time first, so that a late event or request would have a chance to
 * show. Two tests replace the real clock with a driven one to check whole-second limits exactly.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <ctime>

#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "tests/support/driven_clock.h"

namespace {

using support::Behaviour;
using support::GameServer;
using Status = GSProtocol::Response::Status;
using namespace std::chrono_literals;

// Does not start the layer in SetUp, so each test can prepare the server first.
class RetryTest : public GSRig {};

TEST_F(RetryTest, RefusedConnectionIsRetriedThenReportedOnceWithNoConnection) {
    ASSERT_TRUE(startLayer());
    server.refuseConnections();
    // The fourth argument is the total number of attempts, not of extra ones: 4 gives three retry
    // events and then the final report.
    GSQueue* queue = GSProtocol::createQueue(4, false, 5, 4, false);
    ASSERT_NE(queue, nullptr);
    GSRequest* handle = request(kAction, queue);
    ASSERT_NE(handle, GS_HANDLE_INVALID);
    ASSERT_TRUE(pumpUntilFinished(handle));

    const std::vector<SeenEvent> retries = seenOf(EVENT_GS_REQUEST_RETRY);
    ASSERT_EQ(retries.size(), 3u);
    // Retry events count the failed attempts from 1, and all of them carry the handle the caller
    // got, so it stays valid across attempts.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(retries[i].attempt, i + 1);
        EXPECT_EQ(retries[i].request, handle);
        EXPECT_EQ(retries[i].resultCode, CURLE_COULDNT_CONNECT);
    }
    const std::vector<SeenEvent> states = seenOf(EVENT_GS_CONNECTION_STATE);
    // One connection state event is expected per retry: four attempts fail, but the last one
    // brings only the finished event.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].status, 0);
    EXPECT_EQ(states[0].url, server.url(true) + kAction);
    ASSERT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED).size(), 1u);
    const SeenEvent& finished = *finishedEvent(handle);
    EXPECT_EQ(finished.status, Status::sConnectionError);
    EXPECT_EQ(finished.errorCode, GSProtocol::kErrorNoConnection);
    EXPECT_EQ(finished.errorName, "Error");
    EXPECT_EQ(finished.errorMessage, "Connection error");
    // The final report carries attempt 1 here, not 4, so the number of tries has to be taken from
    // the retry events.
    EXPECT_EQ(finished.attempt, 1);
}

TEST_F(RetryTest, ServerThatNeverAnswersTimesOutEachAttempt) {
    server.setAnswer(kAction, plistAnswer(1));
    server.setBehaviour(kAction, Behaviour::hang);
    ASSERT_TRUE(startLayer());
    // One second per attempt and two attempts, so the test takes about two seconds of real time.
    GSQueue* queue = GSProtocol::createQueue(4, false, 1, 2, false);
    GSRequest* handle = request(kAction, queue);
    ASSERT_TRUE(pumpUntilFinished(handle));

    ASSERT_EQ(seenOf(EVENT_GS_REQUEST_RETRY).size(), 1u);
    // While another attempt is still to come the outcome is open, so the retry event has the
    // undecided status and only the curl code tells the reason.
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_RETRY)[0].status, Status::sUndecided);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_RETRY)[0].resultCode, CURLE_OPERATION_TIMEDOUT);
    const SeenEvent& finished = *finishedEvent(handle);
    EXPECT_EQ(finished.status, Status::sConnectionTimeout);
    EXPECT_EQ(finished.errorCode, GSProtocol::kErrorNoConnection);
    EXPECT_EQ(finished.errorMessage, "Operation timeout");
    EXPECT_EQ(finished.resultCode, CURLE_OPERATION_TIMEDOUT);
    // Both attempts reached the server, which shows that the time ran out waiting for the answer
    // and not while connecting.
    EXPECT_EQ(server.requestCount(), 2u);
}

// A retry is for transfers that got no answer. A 503 is an answer, so it is reported at once with
// the HTTP code as errorCode, although the queue would allow three attempts.
TEST_F(RetryTest, HttpAnswersAreNeverRepeated) {
    server.setAnswer(kAction, plistAnswer(1));
    server.setBehaviour(kAction, Behaviour::http503);
    ASSERT_TRUE(startLayer());
    GSQueue* queue = GSProtocol::createQueue(4, false, 5, 3, false);
    GSRequest* handle = request(kAction, queue);
    ASSERT_TRUE(pumpUntilFinished(handle));
    EXPECT_EQ(finishedEvent(handle)->errorCode, 503);
    EXPECT_TRUE(seenOf(EVENT_GS_REQUEST_RETRY).empty());
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(RetryTest, RetriedRequestSucceedsWithTheSameEnvelope) {
    server.setAnswer(kAction, plistAnswer(5));
    // A pushed behaviour is used up by one request, so the first attempt is reset and the second
    // gets the normal answer; setBehaviour would stay in force for both.
    server.pushBehaviour(kAction, Behaviour::reset);
    ASSERT_TRUE(startLayer());
    GSQueue* queue = GSProtocol::createQueue(4, false, 5, 2, false);
    GSRequest* handle = request(kAction, queue);
    ASSERT_TRUE(pumpUntilFinished(handle));
    EXPECT_EQ(finishedEvent(handle)->status, Status::sCompleted);
    EXPECT_EQ(finishedEvent(handle)->infoValue, 5);
    const std::vector<support::RecordedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    // The bodies must match byte for byte: the retry sends the same envelope again, so the server
    // can recognise a repeat, and its signature must still hold.
    EXPECT_EQ(received[0].body, received[1].body);
    EXPECT_TRUE(received[1].signatureValid);
}

// Starts the layer with two actions answering 1 and 2, so infoValue shows which answer a request
// received.
class QueueTest : public GSRig {
protected:
    void SetUp() override {
        GSRig::SetUp();
        server.setAnswer(kAction, plistAnswer(1));
        server.setAnswer(kSecond, plistAnswer(2));
        ASSERT_TRUE(startLayer());
    }
    static constexpr const char* kSecond = "proto_gs_api/test/second";
};

TEST_F(QueueTest, SerialQueueHoldsTheSecondRequestUntilTheFirstEnds) {
    server.pushBehaviour(kAction, Behaviour::hang);
    GSRequest* first = request(kAction);
    GSRequest* second = request(kSecond);
    ASSERT_NE(second, GS_HANDLE_INVALID);
    // Wait until the first request is really held by the server; only then does the following
    // quiet time prove that the second is being kept back.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));
    pumpFor(300ms);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(seenOf(EVENT_GS_REQUEST_FINISHED).empty());

    server.releaseHangs();
    ASSERT_TRUE(pumpUntil([&] { return seenOf(EVENT_GS_REQUEST_FINISHED).size() == 2; }));
    const std::vector<SeenEvent> finished = seenOf(EVENT_GS_REQUEST_FINISHED);
    // The finished events must come in the order the requests were made, each with its own answer.
    EXPECT_EQ(finished[0].request, first);
    EXPECT_EQ(finished[0].infoValue, 1);
    EXPECT_EQ(finished[1].infoValue, 2);
    EXPECT_EQ(server.requests()[1].path, std::string("/") + kSecond);
    // One queue-empty event, after the second.
    EXPECT_EQ(seenOf(EVENT_GS_QUEUE_EMPTY).size(), 1u);
}

TEST_F(QueueTest, ParallelQueueRunsBothAtOnce) {
    server.pushBehaviour(kAction, Behaviour::hang);
    // The second argument makes the queue parallel; otherwise this is the same hang as in the
    // serial test.
    GSQueue* queue = GSProtocol::createQueue(4, true, 15, 1, false);
    request(kAction, queue);
    GSRequest* second = request(kSecond, queue);
    // The second request finishes while the first still hangs, which a serial queue could not do.
    ASSERT_TRUE(pumpUntilFinished(second));
    EXPECT_EQ(finishedEvent(second)->infoValue, 2);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntil([&] { return seenOf(EVENT_GS_REQUEST_FINISHED).size() == 2; }));
}

TEST_F(QueueTest, CancellationReportsOnceAndLetsTheNextStart) {
    server.pushBehaviour(kAction, Behaviour::hang);
    GSRequest* first = request(kAction);
    GSRequest* second = request(kSecond);
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));

    // The report is dispatched inside cancelRequest, so it can be read below without pumping. The
    // pointer is good only until the next event is recorded, hence the checks come before the next
    // pump.
    ASSERT_TRUE(GSProtocol::cancelRequest(first));
    const SeenEvent* cancelled = finishedEvent(first);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->status, Status::sCancelled);
    EXPECT_EQ(cancelled->errorCode, 0);
    // A cancelled transfer has no curl result and no statistics: resultCode is -1 and stats are
    // marked as not present.
    EXPECT_EQ(cancelled->resultCode, -1);
    EXPECT_FALSE(cancelled->stats.present);

    logCapture.start();
    // The handle no longer names a live request, so a second cancel is refused with a log line and
    // makes no second report.
    EXPECT_FALSE(GSProtocol::cancelRequest(first));
    EXPECT_NE(logCapture.take().find("Couldn't cancel GS request because it not exists!\n"),
              std::string::npos);

    // The server still holds the first connection at this point, so the second request can only
    // start because the cancel freed the serial queue.
    ASSERT_TRUE(pumpUntilFinished(second));
    EXPECT_EQ(finishedEvent(second)->infoValue, 2);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED).size(), 2u);
    server.releaseHangs();
}

TEST_F(QueueTest, CancelQueueReportsEveryRequestWithoutQueueEmpty) {
    GSRequest* first = request(kAction);
    GSRequest* second = request(kSecond);
    // Nothing has been pumped since the requests were made, so neither has been sent. Both reports
    // come during the call, in the order of making, and the queue-empty event is left out.
    ASSERT_TRUE(GSProtocol::cancelQueue(GSProtocol::getDefaultQueue()));
    ASSERT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED).size(), 2u);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED)[0].request, first);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED)[1].request, second);
    EXPECT_TRUE(seenOf(EVENT_GS_QUEUE_EMPTY).empty());
    // Gives a request that wrongly survived the cancel time to reach the server.
    pumpFor(100ms);
    EXPECT_EQ(server.requestCount(), 0u);
}

// A listener that cancels the request being reported changes nothing: one report per request.
TEST_F(QueueTest, CancellingDuringItsOwnReportIsRefused) {
    // The handler captures nothing, so what it shares with the test body has to be static.
    static bool cancelAnswer;
    static GSRequest* handle;
    const event::Handler cancelSelf = [](unsigned char, void* data) {
        cancelAnswer = GSProtocol::cancelRequest(static_cast<GSProtocol::Response*>(data)->request);
    };
    // Starts as true so that the false checked at the end proves the handler ran and was refused.
    cancelAnswer = true;
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, cancelSelf);
    handle = request(kAction);
    ASSERT_TRUE(pumpUntilFinished(handle));
    // Takes the handler off again, using the same value it was subscribed with.
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, cancelSelf);
    EXPECT_FALSE(cancelAnswer);
    EXPECT_EQ(seenOf(EVENT_GS_REQUEST_FINISHED).size(), 1u);
    EXPECT_EQ(finishedEvent(handle)->status, Status::sCompleted);
}

TEST_F(QueueTest, AutoDestroyedAndRemovedQueuesGoAway) {
    // The last argument asks for automatic removal: the queue is gone once its only request has
    // been reported.
    GSQueue* automatic = GSProtocol::createQueue(2, false, 15, 1, true);
    ASSERT_TRUE(pumpUntilFinished(request(kAction, automatic)));
    EXPECT_FALSE(GSProtocol::hasQueue(automatic));

    GSQueue* removed = GSProtocol::createQueue(2, false, 15, 1, false);
    request(kAction, removed);
    ASSERT_TRUE(GSProtocol::removeQueue(removed));
    // removeQueue only marks the queue; it can still be found until the engine is pumped, so code
    // between the two must not take it as gone.
    EXPECT_TRUE(GSProtocol::hasQueue(removed));
    // Drops the events of the automatic queue, so the check for emptiness below speaks only of the
    // removed one.
    events.clear();
    pumpFor(100ms);
    EXPECT_FALSE(GSProtocol::hasQueue(removed));
    EXPECT_TRUE(events.entries().empty());  // its request vanished without events
    logCapture.start();
    EXPECT_FALSE(GSProtocol::removeQueue(removed));
    EXPECT_NE(logCapture.take().find("Couldn't remove GS queue, because it does not exists!\n"),
              std::string::npos);
}

// On the driven clock: the request's age is counted in whole seconds of the engine's wall clock.
TEST_F(QueueTest, SlowRequestIsAnnouncedOncePerAttempt) {
    support::DrivenClock clock;
    // Sets the wall clock to a whole second, which makes the steps below land exactly on either
    // side of a second.
    zev_time::testing::setSecondsSince1970(1500000000);
    server.pushBehaviour(kAction, Behaviour::hang);
    GSQueue* queue = GSProtocol::createQueue(2, false, 15, 1, false);
    // The age must exceed the threshold, not just reach it. At 1999 ms the age counts as 1, which
    // is not above 1; one more millisecond makes it 2 and brings the event.
    GSProtocol::setQueueSlowThreshold(queue, 1);
    GSRequest* handle = request(kAction, queue);
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));
    clock.advanceMs(1999.0);  // one second old: not above the threshold
    app::update(0.02f);
    EXPECT_TRUE(seenOf(EVENT_GS_CONNECTION_STATE).empty());
    EXPECT_FALSE(handle->slow);
    clock.advanceMs(1.0);
    app::update(0.02f);
    EXPECT_EQ(seenOf(EVENT_GS_CONNECTION_STATE).size(), 1u);
    // Twelve seconds old by now, yet still one event: the request's slow flag is already set, so
    // the same attempt is not announced again.
    clock.advanceMs(10000.0);
    app::update(0.02f);
    EXPECT_EQ(seenOf(EVENT_GS_CONNECTION_STATE).size(), 1u);
    EXPECT_TRUE(handle->slow);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntilFinished(handle));
}

// Leaves starting the layer to the tests, because one of them has to install its driven clock
// before init.
class ServerClockTest : public GSRig {};

TEST_F(ServerClockTest, FollowsTheAnswersAndNeverGoesBack) {
    ASSERT_TRUE(startLayer());
    // The three getters differ before the first answer: the last server time is 0, the current
    // time already counts seconds since init, and the IfSet form stays at 0.
    EXPECT_EQ(GSProtocol::getLastServerTime(), 0);
    EXPECT_LE(GSProtocol::getServerTimeCurrent(), 1);  // seconds since init before any answer
    EXPECT_EQ(GSProtocol::getServerTimeCurrentIfSet(), 0) << "not set before an answer";

    // Lies 100000 seconds ahead of the machine's clock, so a value close to it can only have come
    // from the answer.
    const int32_t t = static_cast<int32_t>(std::time(nullptr)) + 100000;
    server.setAnswer(kAction, plistAnswer(1, t));
    ASSERT_TRUE(pumpUntilFinished(request()));
    // The answer's time plus the whole seconds the transfer took to start (0 on a quiet loopback, more on a
    // loaded machine or under ThreadSanitizer).
    const int64_t answered = GSProtocol::getLastServerTime();
    EXPECT_GE(answered, t);
    EXPECT_LE(answered, t + 2);
    const int64_t afterFirst = GSProtocol::getServerTimeCurrent();
    EXPECT_GE(afterFirst, answered);
    EXPECT_LE(afterFirst, t + 3);
    EXPECT_GE(GSProtocol::getServerTimeCurrentIfSet(), afterFirst);
    EXPECT_LE(GSProtocol::getServerTimeCurrentIfSet(), t + 3);

    // An earlier time, also in a failed answer, does not move the clock back.
    server.setAnswer(kAction, GameServer::failure(4100, "E", "m", t - 5000));
    // Without this the earlier report could match the new request, should it get the same address,
    // and the pump would end too soon.
    events.clear();
    ASSERT_TRUE(pumpUntilFinished(request()));
    EXPECT_EQ(GSProtocol::getLastServerTime(), answered);
    EXPECT_GE(GSProtocol::getServerTimeCurrent(), afterFirst);

    server.setAnswer(kAction, plistAnswer(1, t + 3600));
    events.clear();
    ASSERT_TRUE(pumpUntilFinished(request()));
    // A later time is accepted at once: the clock may jump forward by an hour but not back by 5000
    // seconds.
    EXPECT_GE(GSProtocol::getLastServerTime(), t + 3600);
    EXPECT_LE(GSProtocol::getLastServerTime(), t + 3602);
    EXPECT_GE(GSProtocol::getServerTimeCurrent(), t + 3600);
}

// Between answers the server time moves with the engine clock, whose parts of a second add up.
TEST_F(ServerClockTest, MovesWithTheEngineClockBetweenAnswers) {
    support::DrivenClock clock;
    ASSERT_TRUE(startLayer());
    EXPECT_EQ(GSProtocol::getServerTimeCurrent(), 0);
    // One and a half seconds count as 1; the half that remains is not rounded up.
    clock.advanceMs(1500.0);
    EXPECT_EQ(GSProtocol::getServerTimeCurrent(), 1);

    const int32_t t = 1500000000;
    server.setAnswer(kAction, plistAnswer(1, t));
    ASSERT_TRUE(pumpUntilFinished(request()));
    // The answer's time plus the whole seconds the transfer took to start (real time, 0 on a quiet loopback).
    const int64_t answered = GSProtocol::getLastServerTime();
    ASSERT_GE(answered, t);
    ASSERT_LE(answered, t + 2);
    EXPECT_EQ(GSProtocol::getServerTimeCurrent(), answered);
    // Counting starts afresh at the answer: 2500 ms give 2 more seconds. Had the half second from
    // before the answer been carried over, this would be 3. The next 500 ms complete the third
    // second.
    clock.advanceMs(2500.0);
    EXPECT_EQ(GSProtocol::getServerTimeCurrent(), answered + 2);
    clock.advanceMs(500.0);
    EXPECT_EQ(GSProtocol::getServerTimeCurrent(), answered + 3);
}

class TlsTest : public GSRig {};

TEST_F(TlsTest, SecureBaseIsVerifiedAgainstTheCAFileSetting) {
    server.setAnswer(kAction, plistAnswer(3));
    ASSERT_TRUE(startLayer());
    GSRequest* handle = request();
    ASSERT_TRUE(pumpUntilFinished(handle));
    EXPECT_EQ(finishedEvent(handle)->status, Status::sCompleted);
    EXPECT_EQ(finishedEvent(handle)->infoValue, 3);
    ASSERT_EQ(server.requests().size(), 1u);
    // Confirms that the default queue went through the HTTPS base, so the CA file setting was
    // really put to use.
    EXPECT_TRUE(server.requests()[0].secure);
    EXPECT_GE(finishedEvent(handle)->stats.appConnect, 0);
}

TEST_F(TlsTest, FailsWithoutTheTestCAOrForAnotherName) {
    // Shares the signature suffix with the main server and differs in its certificate, so the name
    // is the only thing that can make its case fail.
    GameServer otherName({settings::get(settings::siRequestSignatureSuffix), rigCertificates().otherName});
    ASSERT_TRUE(otherName.start());
    otherName.setAnswer(kAction, plistAnswer(3));
    server.setAnswer(kAction, plistAnswer(3));

    struct Case {
        const char* caFile;
        std::string base;
    };
    const Case cases[] = {
        {rigCertificates().ca->caFilePath().c_str(), otherName.url(true)},  // trusted CA, wrong name
        {"", server.url(true)},                                              // system store only
    };
    // The layer is stopped and started for each case, so that both settings are in place before
    // init runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " with CA file '" + c.caFile + "'");
        settings::set(settings::siCAFile, c.caFile);
        settings::set(settings::siGameServerSecureUrl, c.base.c_str());
        ASSERT_TRUE(startLayer());
        events.clear();
        GSRequest* handle = request();
        ASSERT_TRUE(pumpUntilFinished(handle));
        EXPECT_EQ(finishedEvent(handle)->status, Status::sConnectionError);
        EXPECT_EQ(finishedEvent(handle)->errorCode, GSProtocol::kErrorNoConnection);
        // Both cases must end in curl's verification error; a plain connection failure would give
        // the same status and errorCode and prove nothing about certificates.
        EXPECT_EQ(finishedEvent(handle)->resultCode, CURLE_PEER_FAILED_VERIFICATION);
        stopLayer();
    }
    // The handshake fails before anything is sent, so neither server may have recorded a request.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(otherName.requestCount(), 0u);
}

}  // namespace
