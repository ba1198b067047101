/*
 * Checks the bounds of the request layer: queue parameters, the number of queues, requests per
 * queue and in total, and the length and joining of URLs. Each refused call must return an invalid
 * result and also write its exact log line, so a change to those messages breaks these tests. The
 * calls are mostly made without pumping the engine, which keeps the requests pending and the
 * counts exact.
 */
#include <gtest/gtest.h>

#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/log_capture.h"

namespace {

class LimitsTest : public GSRig {
protected:
    void SetUp() override {
        GSRig::SetUp();
        ASSERT_TRUE(startLayer());
    }
};

TEST_F(LimitsTest, QueueParametersAndTheSixteenQueueLimit) {
    // Each case breaks a single rule: capacities 0 and 33 lie just outside 1..32, and the last one
    // has a good capacity with a timeout of 0.
    for (const auto& [capacity, timeout] : {std::pair{0u, 15u}, {33u, 15u}, {4u, 0u}}) {
        // The bindings are copied into named captures because C++17 does not let a lambda capture
        // structured bindings directly.
        const std::string log = support::logOf([&, capacity = capacity, timeout = timeout] {
            EXPECT_EQ(GSProtocol::createQueue(capacity, false, timeout, 1, false), nullptr);
        });
        EXPECT_NE(log.find("Couldn't create GS queue because params are invalid: capacity([1..32]) = " +
                           std::to_string(capacity) + ", timeout(>0) = " + std::to_string(timeout) + ")!\n"),
                  std::string::npos);
    }
    // Starts at 1 because the default queue already takes a place: 15 created here plus that one
    // make 16. The refused calls above took none.
    for (int i = 1; i < 16; ++i) ASSERT_NE(GSProtocol::createQueue(1, false, 15, 1, false), nullptr) << i;
    const std::string log = support::logOf([] { EXPECT_EQ(GSProtocol::createQueue(1, false, 15, 1, false), nullptr); });
    EXPECT_NE(log.find("Couldn't create GS queue because limit is reached (16)!\n"), std::string::npos);
}

TEST_F(LimitsTest, FullQueueRefusesAndListsItsRequests) {
    GSQueue* queue = GSProtocol::createQueue(5, false, 15, 1, false);
    // Nothing is pumped between the calls, so all five requests still occupy the queue when the
    // sixth is tried.
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(request(("proto_gs_api/queued/" + std::to_string(i)).c_str(), queue), GS_HANDLE_INVALID);
    }
    const std::string log = support::logOf([&] { EXPECT_EQ(request(kAction, queue), GS_HANDLE_INVALID); });
    EXPECT_NE(log.find("Couldn't make GS request because requests limit in queue was reached (5)!\n"),
              std::string::npos);
    // The log must name each waiting request by its index and full address, in the order they were
    // made.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(log.find("request " + std::to_string(i) + ": " + server.url(true) + "proto_gs_api/queued/" +
                           std::to_string(i) + "\n"),
                  std::string::npos);
    }
}

TEST_F(LimitsTest, SixtyFifthPendingRequestIsRefused) {
    // No queue may hold more than 32, so several are needed to reach 64. If the default one holds
    // c requests, the second takes 32 and the third 32 - c, which leaves room in the third; the
    // refusal below therefore comes from the total, not from that queue's own capacity.
    GSQueue* queues[] = {GSProtocol::getDefaultQueue(), GSProtocol::createQueue(32, false, 15, 1, false),
                         GSProtocol::createQueue(32, true, 15, 1, false)};
    int made = 0;
    for (GSQueue* queue : queues) {
        for (uint32_t i = 0; i < queue->capacity && made < 64; ++i, ++made) {
            ASSERT_NE(request(kAction, queue), GS_HANDLE_INVALID) << made;
        }
    }
    const std::string log = support::logOf([&] { EXPECT_EQ(request(kAction, queues[2]), GS_HANDLE_INVALID); });
    EXPECT_NE(log.find("Couldn't make GS request because requests limit was reached (64)!\n"), std::string::npos);
    EXPECT_TRUE(asserts.take().empty());  // refused before the pool is asked
}

TEST_F(LimitsTest, UnknownQueueAndBadUrls) {
    GSQueue* gone = GSProtocol::createQueue(1, false, 15, 1, false);
    GSProtocol::removeQueue(gone);
    // Removal is completed by a later engine update, so the pump is needed before the queue counts
    // as unknown. After it the old pointer serves only as a value to look up.
    pumpFor(std::chrono::milliseconds(50));
    std::string log = support::logOf([&] { EXPECT_EQ(request(kAction, gone), GS_HANDLE_INVALID); });
    EXPECT_NE(log.find("Couldn't make GS request, because queue does not exists!\n"), std::string::npos);
    log = support::logOf([&] { EXPECT_FALSE(GSProtocol::cancelQueue(gone)); });
    EXPECT_NE(log.find("Couldn't cancel GS queue, because it does not exists!\n"), std::string::npos);

    log = support::logOf([&] { EXPECT_EQ(request(""), GS_HANDLE_INVALID); });
    EXPECT_NE(log.find("Fail to construct URL because actionOrURL is invalid!\n"), std::string::npos);
    // 600 characters exceed the limit of 511 even before the server's base address is put in
    // front.
    const std::string tooLong(600, 'a');
    log = support::logOf([&] { EXPECT_EQ(request(tooLong.c_str()), GS_HANDLE_INVALID); });
    EXPECT_NE(log.find("Couldn't construct URL because url are too long (>511)!\n"), std::string::npos);
}

TEST_F(LimitsTest, UrlsJoinWithExactlyOneSlash) {
    struct Case {
        const char* actionOrURL;
        bool secure;
        std::string expected;
    };
    // A relative action gets the secure or plain base according to the flag, and a leading slash
    // must not double the one that ends the base. A full http or https address passes unchanged,
    // whatever the flag says.
    const Case cases[] = {
        {"proto_gs_api/a", true, server.url(true) + "proto_gs_api/a"},
        {"/proto_gs_api/a", true, server.url(true) + "proto_gs_api/a"},
        {"proto_gs_api/a", false, server.url(false) + "proto_gs_api/a"},
        {"http://other.example/x", true, "http://other.example/x"},
        {"https://other.example/x", false, "https://other.example/x"},
    };
    for (const Case& c : cases) {
        GSURL out;
        EXPECT_TRUE(GSProtocol::constructURL(out, c.actionOrURL, c.secure));
        EXPECT_EQ(std::string(out.c_str()), c.expected) << c.actionOrURL;
    }
}

}  // namespace
