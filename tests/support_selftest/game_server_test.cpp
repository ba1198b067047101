/*
 * Drives the local game server with real curl requests and checks both the client's result and the
 * server's record of the request. A fixture test starts its own server with a fixed answer for the
 * start action, then builds an envelope, signs it with the suffix the server was given, and posts
 * it. The answer is decoded as protobuf, while server.requests() shows what arrived and how it was
 * judged. Behaviours pushed or set for an action replace normal answers with faults, other body
 * framings or hangs, and hanging requests run on a second thread so the test can release them.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <future>
#include <utility>

#include "tests/support_selftest/curl_client.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "tests/support/tls/rig_certificates.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/game_server/request_signature.h"

namespace {

using support::Behaviour;
using support::GameServer;

// Shared by the server, which is constructed with it, and by signedEnvelope. The digests written
// out in RequestSignatureTest depend on it too, so a new value needs new digests.
constexpr const char* kSuffix = "AbCdEfGh12345678";
// Has no leading slash because it is appended to server.url(), which supplies one; the recorded
// path does start with a slash.
constexpr const char* kStart = "proto_gs_api/application/start";
constexpr const char* kPlist = "<plist version=\"1.0\"><dict/></plist>";

// Leaves the signature unset. The account and device ids must stay equal to those hashed in
// signedEnvelope, or its signatures stop matching.
gs_protocol::Request makeEnvelope(const std::string& platform) {
    gs_protocol::Request request;
    gs_protocol::ClientInfo* info = request.mutable_client_info();
    info->mutable_env()->set_type(gs_protocol::ClientInfo::ENV_TYPE_1);
    info->mutable_env()->set_name(platform);
    info->mutable_application()->set_company("ZEV Games");
    info->mutable_application()->set_name("Korvastellanix");
    info->mutable_application()->set_version("2.5.0");
    info->mutable_device()->mutable_device_id()->set_type(gs_protocol::ClientInfo::DEVICE_ID_TYPE_APP);
    info->mutable_device()->mutable_device_id()->set_id("DEV-1");
    info->mutable_device()->set_vendor("Apple");
    info->mutable_device()->set_model("iPhone");
    info->mutable_os()->set_type(gs_protocol::ClientInfo::OS_TYPE_1);
    info->mutable_os()->set_vendor("Apple");
    info->mutable_os()->set_name("iOS");
    info->mutable_os()->set_version("16.0");
    info->mutable_account()->set_id("ACC-1");
    info->mutable_account()->set_type(gs_protocol::ClientInfo::ACCOUNT_TYPE_ACCOUNT);
    info->mutable_location()->set_time_zone("Europe/Berlin");
    info->mutable_location()->set_locale("en_US");
    gs_protocol::KeyValue* arg = request.add_args();
    arg->set_key("generate_account_id");
    arg->set_value("1");
    return request;
}

CurlCall postCall(const std::string& url, const gs_protocol::Request& envelope) {
    // The partial form writes an envelope even when required fields are missing, which the
    // incomplete-envelope tests need. The bare "Expect:" entry makes curl drop that header, so it
    // does not wait for a 100 Continue before sending the body.
    CurlCall call{url, "POST", envelope.SerializePartialAsString(),
                  {"Content-Type:application/octet-stream", "Expect:", "User-Agent: zev"}};
    call.caFile = rigCertificates().ca->caFilePath();
    return call;
}

class GameServerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so postCall does not dereference a
    // missing ca.
    void SetUp() override {
        ASSERT_TRUE(rigCertificates().ca);
        ASSERT_TRUE(server.start());
        server.setAnswer(kStart, GameServer::success(kPlist, 1700000000));
    }

    CurlResult postStart(const gs_protocol::Request& envelope, bool secure = false, long timeoutMs = 10000) {
        CurlCall call = postCall(server.url(secure) + kStart, envelope);
        call.timeoutMs = timeoutMs;
        return perform(call);
    }

    // The digest covers only path, platform, account, device and suffix. Tests can therefore clear
    // the location or the args afterwards and still hold a valid signature.
    gs_protocol::Request signedEnvelope(const std::string& platform = "ios") {
        gs_protocol::Request envelope = makeEnvelope(platform);
        envelope.set_signature(support::expectedSignature(kStart, platform, "ACC-1", "DEV-1", kSuffix));
        return envelope;
    }

    // GoogleTest builds a new fixture object for each test, so recorded requests and queued
    // behaviours do not carry over.
    GameServer server{{kSuffix, rigCertificates().loopback}};
};

TEST(RequestSignatureTest, IsMd5HexOfPathPlatformAccountDeviceAndSuffix) {
    // Digests made with md5sum over "/proto_gs_api/application/start" + platform + "ACC-1DEV-1" + suffix.
    EXPECT_EQ(support::expectedSignature("proto_gs_api/application/start", "ios", "ACC-1", "DEV-1", kSuffix),
              "d8dc0f2303767b1bd02363ccaa79328c");
    // The path is given with its slash here and without it above, yet both digests are over the
    // form with one slash.
    EXPECT_EQ(support::expectedSignature("/proto_gs_api/application/start", "ioshd", "ACC-1", "DEV-1", kSuffix),
              "9fdd489e85be1b248e66f87f94486da3");
}

TEST_F(GameServerTest, HttpsRoundTripDecodesAndRecordsTheEnvelope) {
    const CurlResult result = postStart(signedEnvelope("ioshd"), true);
    ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
    ASSERT_EQ(result.httpCode, 200);
    gs_protocol::Response answer;
    ASSERT_TRUE(answer.ParseFromString(result.body));
    EXPECT_TRUE(answer.success());
    EXPECT_EQ(answer.server_time(), 1700000000);
    EXPECT_EQ(answer.data(), kPlist);

    // Kept in a local so that the reference taken below stays valid to the end of the test.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const support::RecordedRequest& seen = requests[0];
    EXPECT_TRUE(seen.secure);
    EXPECT_EQ(seen.path, "/proto_gs_api/application/start");
    EXPECT_TRUE(seen.envelopeComplete);
    EXPECT_TRUE(seen.signatureValid);
    // Sent as "Content-Type" but looked up in lower case, so this also checks that the case of a
    // header name does not matter.
    EXPECT_EQ(seen.header("content-type"), "application/octet-stream");
    EXPECT_EQ(seen.header("User-Agent"), "zev");
    EXPECT_EQ(seen.arg("generate_account_id"), "1");
    EXPECT_EQ(seen.envelope.client_info().env().name(), "ioshd");
}

TEST_F(GameServerTest, WrongSignaturesAreRefusedWithAnErrorAnswer) {
    gs_protocol::Request wrongDigit = signedEnvelope();
    // Flips the lowest bit of the last character: the "ios" digest ends in 'c' (0x63), which
    // becomes 'b' (0x62). Length and alphabet stay right and only the value is wrong.
    wrongDigit.mutable_signature()->back() ^= 1;
    gs_protocol::Request otherPath = makeEnvelope("ios");
    // A correct digest for a different action: it is posted to kStart, so it must not be accepted
    // there.
    otherPath.set_signature(support::expectedSignature("proto_gs_api/other", "ios", "ACC-1", "DEV-1", kSuffix));
    gs_protocol::Request otherSuffix = makeEnvelope("ios");
    otherSuffix.set_signature(support::expectedSignature(kStart, "ios", "ACC-1", "DEV-1", "0000000000000000"));
    gs_protocol::Request unsigned_ = makeEnvelope("ios");

    for (const gs_protocol::Request& envelope : {wrongDigit, otherPath, otherSuffix, unsigned_}) {
        const CurlResult result = postStart(envelope);
        // A refusal is an ordinary HTTP 200; the failure is carried in the protobuf answer's error
        // code.
        ASSERT_EQ(result.httpCode, 200);
        gs_protocol::Response answer;
        ASSERT_TRUE(answer.ParseFromString(result.body));
        EXPECT_FALSE(answer.success());
        EXPECT_EQ(answer.error().code(), GameServer::kBadSignatureCode);
    }
    for (const auto& seen : server.requests()) {
        EXPECT_TRUE(seen.envelopeComplete);
        EXPECT_FALSE(seen.signatureValid);
    }
}

TEST_F(GameServerTest, IncompleteEnvelopeAndUnknownActionAreHttpErrors) {
    gs_protocol::Request incomplete = signedEnvelope();
    // The signature does not cover the location, so it still matches and the 400 comes from the
    // missing field alone.
    incomplete.mutable_client_info()->clear_location();
    EXPECT_EQ(postStart(incomplete).httpCode, 400);
    // A request refused with an HTTP error is still recorded.
    EXPECT_FALSE(server.requests().back().envelopeComplete);

    CurlCall unknown = postCall(server.url(false) + "proto_gs_api/unknown", signedEnvelope());
    EXPECT_EQ(perform(unknown).httpCode, 404);
}

TEST_F(GameServerTest, AnswerFunctionAnswersEachRequestFromItsOwnEnvelope) {
    int calls = 0;
    server.setAnswerer(kStart, [&calls](const support::RecordedRequest& request) {
        ++calls;
        EXPECT_TRUE(request.signatureValid);
        // Builds the data from the request itself: "ios" with the argument "1" gives "ios/1", and
        // "ioshd" without arguments gives "ioshd/-".
        return GameServer::success(request.envelope.client_info().env().name() + "/" +
                                       request.arg("generate_account_id").value_or("-"),
                                   1700000001);
    });
    gs_protocol::Request withoutArgs = signedEnvelope("ioshd");
    withoutArgs.clear_args();
    for (const auto& [envelope, expected] : {std::pair{signedEnvelope("ios"), "ios/1"}, {withoutArgs, "ioshd/-"}}) {
        const CurlResult result = postStart(envelope);
        ASSERT_EQ(result.httpCode, 200);
        gs_protocol::Response answer;
        ASSERT_TRUE(answer.ParseFromString(result.body));
        EXPECT_TRUE(answer.success());
        EXPECT_EQ(answer.data(), expected);
        EXPECT_EQ(answer.server_time(), 1700000001);
    }

    // Refused requests never reach the function.
    gs_protocol::Request unsignedEnvelope = makeEnvelope("ios");
    gs_protocol::Response refused;
    ASSERT_TRUE(refused.ParseFromString(postStart(unsignedEnvelope).body));
    EXPECT_EQ(refused.error().code(), GameServer::kBadSignatureCode);
    gs_protocol::Request incomplete = signedEnvelope();
    incomplete.mutable_client_info()->clear_location();
    EXPECT_EQ(postStart(incomplete).httpCode, 400);
    // Still the two calls from the loop above: neither the unsigned nor the incomplete request
    // added one.
    EXPECT_EQ(calls, 2);

    // A fixed answer set later replaces the function.
    server.setAnswer(kStart, GameServer::success(kPlist, 1700000000));
    gs_protocol::Response fixed;
    ASSERT_TRUE(fixed.ParseFromString(postStart(signedEnvelope()).body));
    EXPECT_EQ(fixed.data(), kPlist);
    EXPECT_EQ(calls, 2);
}

// The httpCode of 0 means that no HTTP status arrived. A code of CURLE_RECV_ERROR also admits
// CURLE_GOT_NOTHING, as the test body treats the two alike.
struct FaultCase {
    const char* name;
    Behaviour behaviour;
    CURLcode code;
    long httpCode;
    bool completeEnvelope;   // the body parses as a complete gs_protocol.Response
};

// Lets GoogleTest print the case by name in failure messages instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

// Adds only the parameter interface, since GameServerTest already derives from ::testing::Test and
// TestWithParam would bring in a second copy of it.
class GameServerFaultTest : public GameServerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GameServerFaultTest, FaultIsSeenByTheClientOnceThenTheAnswerAgain) {
    const FaultCase& fault = GetParam();
    // A pushed behaviour is used up by one request, so the second post below gets the normal
    // answer; setBehaviour, in contrast, stays in force.
    server.pushBehaviour(kStart, fault.behaviour);

    const CurlResult result = postStart(signedEnvelope());
    if (fault.code == CURLE_RECV_ERROR) {
        // A reset before any answer byte: no HTTP answer at all.
        EXPECT_TRUE(result.code == CURLE_RECV_ERROR || result.code == CURLE_GOT_NOTHING) << curl_easy_strerror(result.code);
    } else {
        EXPECT_EQ(result.code, fault.code) << curl_easy_strerror(result.code);
    }
    EXPECT_EQ(result.httpCode, fault.httpCode);
    gs_protocol::Response answer;
    // ParseFromString also fails when a required field is missing, which is why NoServerTime
    // expects false despite a well-formed HTTP 200.
    EXPECT_EQ(answer.ParseFromString(result.body), fault.completeEnvelope);

    const CurlResult next = postStart(signedEnvelope());
    EXPECT_EQ(next.code, CURLE_OK);
    EXPECT_TRUE(answer.ParseFromString(next.body));
}

// PartialBody keeps its 200 because the status line arrives before the body is cut short; curl
// reports the shortfall as CURLE_PARTIAL_FILE. The last argument names each test after its case,
// so the names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameServerFaultTest,
    ::testing::Values(FaultCase{"Reset", Behaviour::reset, CURLE_RECV_ERROR, 0, false},
                      FaultCase{"Http500", Behaviour::http500, CURLE_OK, 500, false},
                      FaultCase{"Http503", Behaviour::http503, CURLE_OK, 503, false},
                      FaultCase{"Garbage", Behaviour::garbage, CURLE_OK, 200, false},
                      FaultCase{"NoServerTime", Behaviour::noServerTime, CURLE_OK, 200, false},
                      FaultCase{"PartialBody", Behaviour::partialBody, CURLE_PARTIAL_FILE, 200, false},
                      FaultCase{"Chunked", Behaviour::chunked, CURLE_OK, 200, true},
                      FaultCase{"CloseDelimited", Behaviour::closeDelimited, CURLE_OK, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameServerTest, BodyFramingIsTheOneAsked) {
    // Pushed behaviours are taken in order: the first post gets the chunked body, the second the
    // one ended by closing the connection.
    server.pushBehaviour(kStart, Behaviour::chunked);
    server.pushBehaviour(kStart, Behaviour::closeDelimited);
    const CurlResult chunked = postStart(signedEnvelope());
    EXPECT_TRUE(chunked.hasHeader("Transfer-Encoding: chunked"));
    const CurlResult closeDelimited = postStart(signedEnvelope());
    EXPECT_FALSE(closeDelimited.hasHeader("Transfer-Encoding: chunked"));
    // curl reports -1 when the answer states no length.
    EXPECT_EQ(closeDelimited.contentLength, -1);

    server.setBehaviour(kStart, Behaviour::noServerTime);
    gs_protocol::Response answer;
    // The partial parse accepts the missing server_time, so the fields that did arrive can be
    // checked.
    ASSERT_TRUE(answer.ParsePartialFromString(postStart(signedEnvelope()).body));
    EXPECT_TRUE(answer.success());
    EXPECT_FALSE(answer.has_server_time());
}

TEST_F(GameServerTest, HangTimesOutTheClientAndIsReleasedOnRequest) {
    server.setBehaviour(kStart, Behaviour::hang);
    // The 200 ms limit makes the client give up first. The server has still counted this request,
    // so the wait below is for two.
    EXPECT_EQ(postStart(signedEnvelope(), false, 200).code, CURLE_OPERATION_TIMEDOUT);

    // postStart blocks until the hang ends, so it needs its own thread while this one waits for
    // the request and releases it.
    auto pending = std::async(std::launch::async, [&] { return postStart(signedEnvelope()); });
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(5)));
    server.releaseHangs();
    const CurlResult released = pending.get();
    EXPECT_EQ(released.code, CURLE_OK);
    EXPECT_EQ(released.httpCode, 200);
}

TEST_F(GameServerTest, StopReleasesAHangingRequest) {
    server.setBehaviour(kStart, Behaviour::hang);
    const auto begin = std::chrono::steady_clock::now();
    auto pending = std::async(std::launch::async, [&] { return postStart(signedEnvelope(), false, 20000); });
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    server.stop();
    // The client's limit is 20 s and the bound below 15 s, so a request that merely ran into its
    // own timeout would fail both checks.
    EXPECT_NE(pending.get().code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(15));
}

TEST_F(GameServerTest, RefusedConnectionsComeBackOnTheSameUrl) {
    // Taken before the refusal, to show that the server returns on the same port.
    const std::string url = server.url(false);
    server.refuseConnections();
    EXPECT_EQ(postStart(signedEnvelope()).code, CURLE_COULDNT_CONNECT);
    ASSERT_TRUE(server.acceptConnections());
    EXPECT_EQ(server.url(false), url);
    EXPECT_EQ(postStart(signedEnvelope()).httpCode, 200);
}

TEST_F(GameServerTest, DefineServiceAnswersItsPropertyList) {
    CurlCall call{"https://" + server.hostAndPort() + "/api/get/ACC-1?version=2.5.0&env=ios&device_uid=ADV-9"};
    call.caFile = rigCertificates().ca->caFilePath();
    // Without a define answer the service replies 404; the same call succeeds once one is set.
    EXPECT_EQ(perform(call).httpCode, 404);

    server.setDefineAnswer(kPlist);
    const CurlResult result = perform(call);
    EXPECT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.body, kPlist);
    const support::RecordedRequest seen = server.requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/get/ACC-1");
    EXPECT_EQ(seen.param("version"), "2.5.0");
    EXPECT_EQ(seen.param("env"), "ios");
    EXPECT_EQ(seen.param("device_uid"), "ADV-9");

    // The define service's path varies with the account, so its behaviours are queued under a
    // fixed key instead of an action path.
    server.pushBehaviour(GameServer::kDefineServiceKey, Behaviour::http503);
    EXPECT_EQ(perform(call).httpCode, 503);
}

}  // namespace
