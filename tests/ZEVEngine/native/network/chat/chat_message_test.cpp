/*
 * Checks how a received chat message becomes a record, and how its scrambled payload is made and
 * verified, without any network. Records are filled either from a plist body shaped like a history
 * entry or directly from separate fields. Payloads go through encryptMessage, into a record and
 * then through decryptMessage, which compares them with the sender fields the record holds. Most
 * rules sit in case tables, so a new rule usually means a new row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "tests/support/engine_rig.h"
#include "ZEVEngine/native/tools/encoding/base64.h"

using namespace std::string_literals;

namespace {

// Encrypting and decrypting must use the same key; the tests also try this value plus one, which
// has to be refused.
constexpr uint32_t kKey = 0x1234ABCD;

// The buffer is one byte larger than the encoded length, and the count returned by encode then
// trims the string to what was written. The input goes in by size, so zero bytes inside it are
// encoded too.
std::string toBase64(const std::string& bytes) {
    std::string out(base64::getEncodedLength(static_cast<uint32_t>(bytes.size())) + 1, '\0');
    out.resize(base64::encode(bytes.data(), static_cast<uint32_t>(bytes.size()), out.data(),
                              static_cast<uint32_t>(out.size())));
    return out;
}

class ChatMessageTest : public support::EngineRig {
protected:
    ChatMessageTest() : EngineRig({.through = "plist::init"}) {}

    // A history entry: "@<name>" attributes and "#text".
    bool setupFromHistory(chat::AbstractMessageResponse& record, const std::map<std::string, std::string>& attributes,
                          const std::string& text) {
        plist::Elem body(plist::createElement(plist::tDict, "body", nullptr));
        for (const auto& [name, value] : attributes) body.addString(("@" + name).c_str(), value.c_str());
        body.addString("#text", text.c_str());
        // The message is built over the plist body, which is released right after setup. Callers
        // read the record later, so it has to hold its own copies of the texts.
        chat::PlistMessage message(body);
        const bool ok = record.setup(message, "me@localhost/game", "system@localhost");
        plist::releaseElement(body.get());
        return ok;
    }
};

// The body element of a history entry: which ones make a record, and what it holds.
struct BodyCase {
    const char* name;
    std::map<std::string, std::string> attributes;
    std::string text;
    // When false, the expected fields below are not compared.
    bool accepted;
    std::string type;
    std::string displayName;
    std::string body;
    bool isHistory;
};

class BodyElementTest : public ChatMessageTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyElementTest, BuildsTheRecord) {
    const BodyCase& c = GetParam();
    chat::AbstractMessageResponse record;
    ASSERT_EQ(setupFromHistory(record, c.attributes, c.text), c.accepted);
    // Refused versions raise an assertion. It is only taken here; its exact text is checked in the
    // version test further down.
    asserts.take();
    if (!c.accepted) return;
    EXPECT_EQ(std::string(record.type), c.type);
    EXPECT_EQ(std::string(record.displayName), c.displayName);
    // Built with the explicit length because a decoded body may contain a zero byte, as in the
    // "Base64Text" case.
    EXPECT_EQ(std::string(record.messageBody.c_str(), record.messageBody.length()), c.body);
    EXPECT_EQ(record.isHistory, c.isHistory);
    // A history body names no room index, so the record keeps -1.
    EXPECT_EQ(record.chatRoomId, -1);
}

// A base64 name takes precedence over the plain one. In "NameCutBeforeACharacter" the name is 62
// letters plus the two-byte "é", 64 bytes in all; the "é" does not fit whole, so it is dropped
// entirely and 62 bytes remain. A "system" record always gets the name "system" and is not marked
// as history even when read from it, while an absent type stays empty and does not turn into
// "system". Only version 1 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyElementTest,
    ::testing::Values(
        BodyCase{"PlainText", {{"type", "chat"}, {"version", "1"}, {"displayName", "Ann"}}, "hi", true, "chat", "Ann",
                 "hi", true},
        BodyCase{"Base64Text", {{"type", "chat"}, {"version", "1"}, {"encode", "base64"}}, toBase64("a\0b"s), true,
                 "chat", "", "a\0b"s, true},
        BodyCase{"Base64NameWins",
                 {{"type", "chat"}, {"version", "1"}, {"displayName", "x"}, {"displayName_base64", toBase64("Жанна")}},
                 "", true, "chat", "Жанна", "", true},
        BodyCase{"NameCutBeforeACharacter",
                 {{"type", "chat"}, {"version", "1"}, {"displayName", std::string(62, 'n') + "é"}}, "", true, "chat",
                 std::string(62, 'n'), "", true},
        BodyCase{"NoTypeIsEmptyNotSystem", {{"version", "1"}}, "t", true, "", "", "t", true},
        BodyCase{"SystemNeverHistory", {{"type", "system"}, {"version", "1"}, {"displayName", "x"}}, "s", true,
                 "system", "system", "s", false},
        BodyCase{"VersionTwoRefused", {{"type", "chat"}, {"version", "2"}}, "", false, "", "", "", false},
        BodyCase{"NoVersionRefused", {{"type", "chat"}}, "", false, "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A body element of no version or of another one: refused with the version assertion and its error line.
TEST_F(ChatMessageTest, AnotherVersionIsRefusedWithItsAssertionAndErrorLine) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> attributes;
        const char* assertion;
        const char* log;
    };
    const Case cases[] = {
        // A history entry reads a missing attribute as an empty text.
        {"no version", {{"type", "chat"}}, "stringToInt(versionString) == 1",
         "chat version mismatch: our version is: 1, incoming message version: ''\n"},
        {"version 2", {{"type", "chat"}, {"version", "2"}}, "stringToInt(versionString) == 1",
         "chat version mismatch: our version is: 1, incoming message version: '2'\n"},
        {"version text", {{"type", "chat"}, {"version", "x"}}, "stringToInt(versionString) == 1",
         "chat version mismatch: our version is: 1, incoming message version: 'x'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat::AbstractMessageResponse record;
        // Capture starts before setup so that the error line is included. The log is matched as a
        // substring, but the assertion list must hold exactly this one text.
        logCapture.start();
        EXPECT_FALSE(setupFromHistory(record, c.attributes, "hi"));
        EXPECT_THAT(logCapture.take(), ::testing::HasSubstr(c.log));
        EXPECT_EQ(asserts.take(), std::vector<std::string>{c.assertion});
    }
}

// Payloads made by encryptMessage and checked by decryptMessage against the record's sender fields.
struct PayloadCase {
    const char* name;
    std::string text;
    std::string receivedUserId;       // as the body element says on arrival
    std::string receivedDisplayName;
    bool accepted;
    // Compared only when the payload is accepted.
    std::string body;
};

class PayloadTest : public ChatMessageTest, public ::testing::WithParamInterface<PayloadCase> {};

// The payload is made for user "42" named "Ann", while the record gets the identity from the case.
// When the two differ, decryptMessage must refuse the payload even though the key is right.
TEST_P(PayloadTest, RoundTrip) {
    const PayloadCase& c = GetParam();
    uint32_t length = 0;
    uint8_t* payload = chat::encryptMessage("42", "me@localhost/game", "Ann", c.text.c_str(), kKey, &length);
    ASSERT_NE(payload, nullptr);
    chat::AbstractMessageResponse record;
    record.setup(c.receivedUserId.c_str(), "me@localhost/game", c.receivedDisplayName.c_str(), "room", "chat", 0,
                 payload, length, false, "");
    // encryptMessage hands over a buffer the caller must free with zev_free. Freeing it before
    // decrypting shows that the record works on its own copy.
    zev_free(payload);
    EXPECT_EQ(chat::decryptMessage(&record, kKey), c.accepted);
    asserts.take();
    if (c.accepted) {
        EXPECT_EQ(std::string(record.messageBody.c_str(), record.messageBody.length()), c.body);
    }
}

// At most 1016 bytes of text survive. In "CutNeverSplitsACharacter" the first "я" would take bytes
// 1016 and 1017, so the text ends after the 1015 letters. An empty text still yields a payload,
// but decryptMessage refuses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadTest,
    ::testing::Values(PayloadCase{"Text", "hello", "42", "Ann", true, "hello"},
                      PayloadCase{"OneByte", "x", "42", "Ann", true, "x"},
                      PayloadCase{"EmptyIsInvalidLength", "", "42", "Ann", false, ""},
                      PayloadCase{"LongTextKeepsFirst1016Bytes", std::string(1020, 'a'), "42", "Ann", true,
                                  std::string(1016, 'a')},
                      PayloadCase{"CutNeverSplitsACharacter", std::string(1015, 'a') + "яя", "42", "Ann", true,
                                  std::string(1015, 'a')},
                      PayloadCase{"ChangedUserId", "hello", "43", "Ann", false, ""},
                      PayloadCase{"ChangedDisplayName", "hello", "42", "Bob", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatMessageTest, WrongKeyOrBrokenPayloadIsRefused) {
    uint32_t length = 0;
    uint8_t* payload = chat::encryptMessage("42", "me", "Ann", "hello", kKey, &length);
    chat::AbstractMessageResponse record;
    record.setup("42", "me", "Ann", "room", "chat", 0, payload, length, false, "");
    // Copied before the first attempt because decryptMessage works on the record itself and leaves
    // the decrypted text in its body.
    chat::AbstractMessageResponse broken = record;
    EXPECT_FALSE(chat::decryptMessage(&record, kKey + 1));
    broken.messageBody.assign("garbage", 7);
    EXPECT_FALSE(chat::decryptMessage(&broken, kKey));
    zev_free(payload);
}

// Each field is cut to its own limit: 100 bytes of user id to 63, 200 of target to 127 and 3000 of
// body to 2049, with a terminating zero after the body at index 2049. Null sender JID, display
// name and last argument are accepted.
TEST_F(ChatMessageTest, OversizedFieldsAreCut) {
    chat::AbstractMessageResponse record;
    const std::string longId(100, '1');
    const std::string body(3000, 'b');
    record.setup(longId.c_str(), nullptr, nullptr, std::string(200, 't').c_str(), "chat", 5, body.data(),
                 static_cast<uint32_t>(body.size()), true, nullptr);
    EXPECT_EQ(record.userId.length(), 63u);
    EXPECT_EQ(record.targetJID.length(), 127u);
    EXPECT_EQ(record.messageBody.length(), 2049u);
    EXPECT_EQ(record.messageBody.c_str()[2049], '\0');
    EXPECT_EQ(record.time, 5);
}

}  // namespace
