/*
 * Checks what the request layer writes into the envelope of a request, by reading back what a
 * recording local server received. A test prepares settings, callbacks or account data, starts the
 * layer, sends a request and pumps until it finishes before it looks at the server's records. The
 * first part covers the request signature for different ways of addressing a server, the second
 * the client information and arguments, and the last the service parameters that arrive by event.
 * Language and settings are set through global functions, so they reach beyond a single object.
 */
#include <gtest/gtest.h>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/network/network_host.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "tests/support/game_server/request_signature.h"

namespace {

using Status = GSProtocol::Response::Status;

// Selects the server address stored as the secure base; secureWithoutSlash drops its last
// character to test how base and action are joined.
enum class Base { secure, secureWithoutSlash, plain };

// One way of addressing a request, paired with the URL part its signature has to cover.
struct SignatureCase {
    const char* name;
    Base secureBase;         // what the secure base URL setting holds
    const char* target;      // an action, or a full URL with "{secure}", "{plain}" or "{other}" for the server
    bool tablet;
    bool withAccount;
    const char* signedPath;  // the signed URL part; "{other}" stands for the other host's URL
};

// On the server's own bases the signed part is the path with exactly one leading slash, whether
// the slash came from the base, the action, both or neither. On another host the whole URL is
// signed behind a slash: with H for that host's URL, the target Hproto_gs_api/sig/a is signed as
// /Hproto_gs_api/sig/a.
const SignatureCase kSignatureCases[] = {
    {"ActionOnBaseWithSlash", Base::secure, "proto_gs_api/sig/a", false, true, "/proto_gs_api/sig/a"},
    {"LeadingSlashOnBaseWithSlash", Base::secure, "/proto_gs_api/sig/a", true, true, "/proto_gs_api/sig/a"},
    {"ActionOnBaseWithoutSlash", Base::secureWithoutSlash, "proto_gs_api/sig/a", false, false, "/proto_gs_api/sig/a"},
    {"LeadingSlashOnBaseWithoutSlash", Base::secureWithoutSlash, "/proto_gs_api/sig/a", true, false,
     "/proto_gs_api/sig/a"},
    {"PlainBaseAsSecureBase", Base::plain, "proto_gs_api/sig/a", false, true, "/proto_gs_api/sig/a"},
    {"FullUrlOnSecureBase", Base::secure, "{secure}proto_gs_api/sig/a", true, true, "/proto_gs_api/sig/a"},
    {"FullUrlOnPlainBase", Base::secure, "{plain}proto_gs_api/sig/a", false, false, "/proto_gs_api/sig/a"},
    {"FullUrlOnAnotherHost", Base::secure, "{other}proto_gs_api/sig/a", false, true, "/{other}proto_gs_api/sig/a"},
    {"FullUrlOnAnotherHostTablet", Base::secure, "{other}proto_gs_api/sig/a", true, false,
     "/{other}proto_gs_api/sig/a"},
};

// Replaces the first occurrence only and returns the text unchanged when the key is absent, so
// calls can be nested over targets that hold just one of the placeholders or none.
std::string replaced(std::string text, const std::string& key, const std::string& value) {
    const size_t at = text.find(key);
    return at == std::string::npos ? text : text.replace(at, key.size(), value);
}

class SignatureTest : public GSRig, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, IsAcceptedByTheServersOwnCheck) {
    const SignatureCase& c = GetParam();
    const std::string secure = server.url(true);
    const std::string plain = server.url(false);
    // The name localhost leads to the same loopback server but differs as text from the base URLs,
    // so the request counts as going to another host and can still be recorded here.
    const std::string otherHost = replaced(plain, "127.0.0.1", "localhost");
    std::string base = c.secureBase == Base::plain ? plain : secure;
    if (c.secureBase == Base::secureWithoutSlash) base.pop_back();
    settings::set(settings::siGameServerSecureUrl, base.c_str());
    if (c.tablet) platform::setIsTabletCallback(&rigIsTablet);
    server.setAnswer("proto_gs_api/sig/a", plistAnswer(1));
    // A null account leaves only the device id, which the checks below then expect in the
    // account's place.
    ASSERT_TRUE(startLayer(c.withAccount ? kAccountId : nullptr));

    const std::string target =
        replaced(replaced(replaced(c.target, "{secure}", secure), "{plain}", plain), "{other}", otherHost);
    GSRequest* handle = request(target.c_str());
    ASSERT_NE(handle, GS_HANDLE_INVALID);
    ASSERT_TRUE(pumpUntilFinished(handle));
    EXPECT_EQ(finishedEvent(handle)->status, Status::sCompleted) << finishedEvent(handle)->errorMessage;

    ASSERT_EQ(server.requests().size(), 1u);
    const support::RecordedRequest received = server.requests()[0];
    // This is the server's own verdict. The comparison after it computes the signature again from
    // the expected path, platform, account, device and suffix, so it also fails when client and
    // server agree on a wrong path.
    EXPECT_TRUE(received.signatureValid);
    const char* platformName = c.tablet ? "ioshd" : "ios";
    // Without an account the device id enters the signature twice, once as the account and once as
    // the device.
    const char* accountId = c.withAccount ? kAccountId : kDeviceId;
    EXPECT_EQ(received.envelope.signature(),
              support::expectedSignature(replaced(c.signedPath, "{other}", otherHost), platformName, accountId,
                                         kDeviceId, settings::get(settings::siRequestSignatureSuffix)));
    const gs_protocol::ClientInfo& info = received.envelope.client_info();
    EXPECT_EQ(info.env().name(), platformName);
    EXPECT_EQ(info.account().id(), accountId);
    EXPECT_EQ(info.account().type(), c.withAccount ? gs_protocol::ClientInfo::ACCOUNT_TYPE_ACCOUNT
                                                   : gs_protocol::ClientInfo::ACCOUNT_TYPE_DEVICE);
    EXPECT_EQ(received.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(received.header("User-Agent"), "zev");
}

// The row's name becomes part of the test's name, so it must be unique and may hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SignatureTest, ::testing::ValuesIn(kSignatureCases),
                         [](const ::testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

// Adds a helper that sends a single request and returns its envelope, so one test can compare
// several requests made on the same running layer.
class EnvelopeTest : public GSRig {
protected:
    // The envelope the server received for one request to kAction.
    gs_protocol::Request sendOne(const KeyValues& args) {
        server.setAnswer(kAction, plistAnswer(1));
        // Drops the records of earlier calls, so the first request found below belongs to this
        // one.
        server.clearRequests();
        events.clear();
        GSRequest* handle = GSProtocol::makeRequest(kAction, args, GSProtocol::getDefaultQueue());
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // an envelope, so failures are recorded here and the helper runs on.
        EXPECT_NE(handle, GS_HANDLE_INVALID);
        EXPECT_TRUE(pumpUntilFinished(handle));
        const std::vector<support::RecordedRequest> received = server.requests();
        // When nothing arrived, an empty envelope lets the caller's checks fail instead of
        // indexing an empty vector.
        return received.empty() ? gs_protocol::Request() : received[0].envelope;
    }
};

TEST_F(EnvelopeTest, CarriesTheClientInformationAndTheArgumentsInOrder) {
    ASSERT_TRUE(startLayer());
    KeyValues args;
    addKeyValue(args, "action", "enter");
    // The zero byte comes first on purpose: any handling as a C string would cut the value to
    // nothing, so both the call and the check pass the size of 3.
    const char raw[] = {'\0', '\x01', '\xff'};
    addKeyValueData(args, "raw", raw, sizeof(raw));
    addKeyValueW(args, "wide", L"abc");
    gs_protocol::KeyValue message;
    message.set_key("inner");
    message.set_value("v");
    addKeyValueMessage(args, "message", message);
    EXPECT_FALSE(isKeyValuesEmpty(args));

    const gs_protocol::Request envelope = sendOne(args);
    ASSERT_EQ(envelope.args_size(), 4);
    EXPECT_EQ(envelope.args(0).key(), "action");
    EXPECT_EQ(envelope.args(0).value(), "enter");
    EXPECT_EQ(envelope.args(1).value(), std::string(raw, sizeof(raw)));
    // The wide string travels as its raw characters without a terminator: 3 characters of 4 bytes
    // each make 12.
    EXPECT_EQ(envelope.args(2).value().size(), 12u);
    // A nested message is carried as its serialized bytes in the ordinary value field.
    EXPECT_EQ(envelope.args(3).value(), message.SerializeAsString());

    const gs_protocol::ClientInfo& info = envelope.client_info();
    EXPECT_EQ(info.env().type(), gs_protocol::ClientInfo::ENV_TYPE_1);
    EXPECT_EQ(info.application().name(), "Korvastellanix");
    EXPECT_EQ(info.application().company(), "ZEV Games");
    EXPECT_EQ(info.application().version(), "2.5.0");
    EXPECT_EQ(info.application().bundle_id(), "com.zevgames.korvastellanix");
    EXPECT_EQ(info.device().device_id().type(), gs_protocol::ClientInfo::DEVICE_ID_TYPE_APP);
    EXPECT_EQ(info.device().device_id().id(), kDeviceId);
    EXPECT_EQ(info.device().model(), "iPhone9,3");
    EXPECT_EQ(info.device().vendor(), "Apple");
    EXPECT_FALSE(info.device().has_install_tracker_id());
    EXPECT_EQ(info.os().type(), gs_protocol::ClientInfo::OS_TYPE_1);
    EXPECT_EQ(info.os().vendor(), "Apple");
    EXPECT_EQ(info.os().name(), "iOS");
    EXPECT_EQ(info.os().version(), "12.4");
    EXPECT_EQ(info.location().time_zone(), "Europe/Prague");
    EXPECT_EQ(info.location().locale(), "en_US");

    // The caller's list may be reused at once; a cleared list sends no argument.
    clearKeyValues(args);
    EXPECT_TRUE(isKeyValuesEmpty(args));
    EXPECT_EQ(sendOne(args).args_size(), 0);
}

// Changes the account and the language between requests without restarting the layer, so each
// envelope shows what the layer has taken over by then.
TEST_F(EnvelopeTest, AccountFollowsTheAccountServiceAndTheLanguage) {
    ASSERT_TRUE(startLayer(nullptr));
    gs_protocol::ClientInfo::Account account = sendOne(KeyValues()).client_info().account();
    EXPECT_EQ(account.id(), kDeviceId);
    EXPECT_EQ(account.type(), gs_protocol::ClientInfo::ACCOUNT_TYPE_DEVICE);

    account_new::_setAuthenticatedID("ACC-7");
    account = sendOne(KeyValues()).client_info().account();
    EXPECT_EQ(account.id(), "ACC-7");
    EXPECT_EQ(account.type(), gs_protocol::ClientInfo::ACCOUNT_TYPE_ACCOUNT);

    localization::testing::setCurrentLanguage(localization::lGerman);
    // The layer takes the language over on this event, not at each request: further down, Czech is
    // set without the event and the envelope still says german.
    event::fire(EVENT_LANGUAGE_CHANGED, nullptr);
    account = sendOne(KeyValues()).client_info().account();
    EXPECT_EQ(account.language(), "german");
    EXPECT_EQ(account.id(), "ACC-7");
    // The same id again changes nothing, not even the language.
    localization::testing::setCurrentLanguage(localization::lCzech);
    account_new::_setAuthenticatedID("ACC-7");
    EXPECT_EQ(sendOne(KeyValues()).client_info().account().language(), "german");
    // Leaves neither German nor Czech behind for the tests that follow.
    localization::testing::setCurrentLanguage(localization::numLanguages);
}

// Without the modules above it the layer knows no account and no language: the device stands for the account.
TEST_F(EnvelopeTest, WithoutItsHostTheDeviceIsTheAccount) {
    // The host is removed before the start, so the account id given to startLayer and the German
    // setting both have no way into the envelope.
    network_host::remove();
    localization::testing::setCurrentLanguage(localization::lGerman);
    ASSERT_TRUE(startLayer("ACC-7"));
    const gs_protocol::ClientInfo::Account account = sendOne(KeyValues()).client_info().account();
    EXPECT_EQ(account.id(), kDeviceId);
    EXPECT_EQ(account.type(), gs_protocol::ClientInfo::ACCOUNT_TYPE_DEVICE);
    EXPECT_EQ(account.language(), "");
    localization::testing::setCurrentLanguage(localization::numLanguages);
}

TEST_F(EnvelopeTest, NoRequestBeforeTheAccountIsKnown) {
    // Calls init directly because startLayer would also supply an account, and the refusal of a
    // request without one is what is tested.
    ASSERT_TRUE(GSProtocol::init());
    // The rig's flag is set by hand, as its own start function was bypassed.
    mLayerStarted = true;
    logCapture.start();
    EXPECT_EQ(request(), GS_HANDLE_INVALID);
    EXPECT_NE(logCapture.take().find("Couldn't fill GS request info, url is '" +
                                                          server.url(true) + kAction + "'\n"),
              std::string::npos);
}

// Makes one piece of device information fail per round and expects init to name it in the log,
// return false and leave no default queue.
TEST_F(EnvelopeTest, MissingDeviceInformationStopsInitialisation) {
    struct Missing {
        platform::DeviceInfoKind kind;
        const char* name;
    };
    for (const Missing& missing : {Missing{platform::diModel, "DeviceModel"}, Missing{platform::diLocale, "Locale"},
                                   Missing{platform::diSystemVersion, "SystemVersion"}}) {
        // Static storage lets the callback below read the variable without a capture. The value is
        // assigned on its own line because a static initializer would run in the first round only.
        static platform::DeviceInfoKind gMissing;
        gMissing = missing.kind;
        platform::setGetDeviceInfoCallback([](platform::DeviceInfoKind kind, char* buffer, uint32_t size) {
            // Fails for the chosen kind alone; the other kinds still get the rig's answers, so the
            // logged name can be traced to this one.
            return kind != gMissing && support::rigDeviceInfo(kind, buffer, size);
        });
        logCapture.start();
        EXPECT_FALSE(GSProtocol::init());
        const std::string log = logCapture.take();
        EXPECT_NE(log.find(std::string("Couldn't fill client info: fail to get platform '") + missing.name +
                           "' param!\n"),
                  std::string::npos);
        EXPECT_NE(log.find("Fail to initialize GSProtocol. Coudn't fill client info!\n"), std::string::npos);
        EXPECT_EQ(GSProtocol::getDefaultQueue(), nullptr);
    }
}

// The log is captured from before the start until after the stop, so the messages of startup,
// request and shutdown are all searched for the suffix.
TEST_F(EnvelopeTest, SignatureSuffixIsNeverLogged) {
    logCapture.start();
    ASSERT_TRUE(startLayer());
    server.setBehaviour(kAction, support::Behaviour::http500);
    sendOne(KeyValues());
    stopLayer();
    EXPECT_EQ(logCapture.take().find(settings::get(settings::siRequestSignatureSuffix)),
              std::string::npos);
}

class DefineServiceTest : public GSRig {
protected:
    // A null member leaves its key out of the dictionary altogether, which is how a test describes
    // a parameter that was not sent.
    struct Params {
        const char* url;
        const char* secureUrl;
        const char* countryCode;
    };
    static void fireDefineParams(const Params& params) {
        plist::Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
        if (params.url) root.addString("url", params.url);
        if (params.secureUrl) root.addString("url_secure", params.secureUrl);
        if (params.countryCode) root.addString("create_country_code", params.countryCode);
        // The parameters must be in place before the event is fired, because the event itself
        // carries no data.
        account_new::testing::setControlParams(root.get());
        event::fire(EVENT_DEFINE_SERVICE_PARAMS, nullptr);
    }
};

TEST_F(DefineServiceTest, BaseUrlsFollowTheParametersButStaySecure) {
    struct Case {
        Params params;
        const char* plain;   // null: the setting
        const char* secure;  // null: the setting
    };
    const Case cases[] = {
        {{"https://a.example/gs", nullptr, nullptr}, "https://a.example/gs/", "https://a.example/gs/"},
        {{nullptr, "https://s.example/", nullptr}, nullptr, "https://s.example/"},
        {{"http://p.example/", "https://s.example", nullptr}, "http://p.example/", "https://s.example/"},
        // A plain address never stands in for the secure one.
        {{"http://p.example/", nullptr, nullptr}, "http://p.example/", nullptr},
        {{"http://p.example/", "http://s.example/", nullptr}, "http://p.example/", nullptr},
        {{nullptr, nullptr, nullptr}, nullptr, nullptr},
    };
    ASSERT_TRUE(startLayer());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params.url ? c.params.url : "-") + " / " +
                     (c.params.secureUrl ? c.params.secureUrl : "-"));
        fireDefineParams(c.params);
        // A null expectation means the local server's own address, which the settings hold.
        EXPECT_STREQ(GSProtocol::getBaseUrl(false), c.plain ? c.plain : server.url(false).c_str());
        EXPECT_STREQ(GSProtocol::getBaseUrl(true), c.secure ? c.secure : server.url(true).c_str());
    }
}

// Starts with init alone, so the event is the only source of both the country code and the account
// before the request is made.
TEST_F(DefineServiceTest, CountryCodeAndAccountReachTheEnvelope) {
    ASSERT_TRUE(GSProtocol::init());
    mLayerStarted = true;
    server.setAnswer(kAction, plistAnswer(1));
    fireDefineParams({nullptr, nullptr, "CZ"});
    GSRequest* handle = request();
    ASSERT_NE(handle, GS_HANDLE_INVALID);  // event 118 filled the account with the device id
    ASSERT_TRUE(pumpUntilFinished(handle));
    const gs_protocol::ClientInfo info = server.requests().at(0).envelope.client_info();
    EXPECT_EQ(info.location().country_code(), "CZ");
    EXPECT_EQ(info.account().id(), kDeviceId);
}

}  // namespace
