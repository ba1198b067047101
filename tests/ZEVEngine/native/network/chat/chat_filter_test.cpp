/*
 * Checks how the chat module cuts and censors outgoing text, and how it answers calls it cannot
 * carry out, with no server involved. The fixture starts the engine core, then chat for user "42".
 * A test may hand chat a swearing configuration built as a plist before it calls the filter
 * directly or sends a room message through it. Failed conditions inside chat are recorded as
 * texts, which the tests take and compare in call order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/core_rig.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/chat.h"

namespace {

class ChatFilterTest : public CoreRig {
protected:
    ChatFilterTest() : CoreRig("plist::init") {}
    void SetUp() override {
        CoreRig::SetUp();
        chat::init("42", "Engine", false);
    }
    void TearDown() override {
        chat::shutdown();
        CoreRig::TearDown();
    }

    // A null replaceWith or delimiters leaves its key out of the plist, while an empty string
    // still writes the key. The two differ: the "NoDelimitersWholeMessageOnly" case depends on the
    // empty one.
    void configure(const std::vector<std::string>& words, const char* replaceWith, const char* delimiters = nullptr) {
        plist::Elem root(plist::createElement(plist::tDict, "swearing", nullptr));
        plist::Elem list = root.addArray("words");
        for (const std::string& word : words) list.addString("", word.c_str());
        if (replaceWith) root.addString("replaceWith", replaceWith);
        if (delimiters) root.addString("delimeters", delimiters);
        chat::setSwearingConfig(root);
        // The tree is released once handed over, so the filter has to work without it during the
        // test.
        plist::releaseElement(root.get());
    }
};

struct FilterCase {
    const char* name;
    std::vector<std::string> words;
    const char* replaceWith;
    const char* delimiters;
    std::string text;
    std::string expected;
};

class SwearingFilterTest : public ChatFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SwearingFilterTest, FiltersWholeWords) {
    const FilterCase& c = GetParam();
    configure(c.words, c.replaceWith, c.delimiters);
    EXPECT_EQ(chat::_checkForLengthAndSwearing(c.text.c_str()), c.expected);
}

// Matching ignores case and takes whole words only, so "badly" stays. A word gets one replacement
// character per letter, not per byte: "Плохо" is 10 bytes in UTF-8 but becomes 5 stars. Only the
// first character of replaceWith counts, and without the key the word is removed while its
// punctuation remains. With empty delimiters the text is not split, so only a message equal to the
// word matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwearingFilterTest,
    ::testing::Values(
        FilterCase{"Replaced", {"bad"}, "#", nullptr, "Bad, bad. badly", "###, ###. badly"},
        FilterCase{"Removed", {"bad"}, nullptr, nullptr, "Bad, bad. badly", ", . badly"},
        FilterCase{"ConfiguredWithCapitals", {"BaD"}, "*", nullptr, "bad BAD", "*** ***"},
        FilterCase{"Cyrillic", {"ПЛОХО"}, "*", nullptr, "Плохо, да", "*****, да"},
        FilterCase{"OnlyFirstReplacementCharacter", {"x"}, "+-", nullptr, "a x b", "a + b"},
        FilterCase{"NoDelimitersWholeMessageOnly", {"bad"}, "#", "", "bad", "###"},
        FilterCase{"NoWordsNoChange", {}, "#", nullptr, "Bad", "Bad"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is 1024 characters, not bytes. 1500 one-byte letters give 1024 bytes, while 1100
// two-byte letters (2200 bytes) give 2048.
TEST_F(ChatFilterTest, LongMessagesAreCutToWholeCharacters) {
    const std::string longText(1500, 'a');
    EXPECT_EQ(std::string(chat::_checkForLengthAndSwearing(longText.c_str())).size(), 1024u);
    std::string wide;
    for (int i = 0; i < 1100; ++i) wide += "я";
    const std::string cut = chat::_checkForLengthAndSwearing(wide.c_str());
    EXPECT_EQ(cut.size(), 2048u);
}

TEST_F(ChatFilterTest, FilteredToNothingIsSentAsNothing) {
    // With no replacement "bad" is filtered to an empty text, and sending that reports success
    // even though there is no connection.
    configure({"bad"}, nullptr);
    EXPECT_TRUE(chat::sendRoomMessage(0, "chat", "bad"));
    // Not connected: a real text is refused by the transport.
    EXPECT_FALSE(chat::sendRoomMessage(0, "chat", "good"));
}

TEST_F(ChatFilterTest, RoomIndexOutOfRangeDoesNothing) {
    EXPECT_FALSE(chat::sendRoomMessage(4, "chat", "x"));
    EXPECT_FALSE(chat::setChatRoom("r@c", -1, true));
    EXPECT_EQ(chat::getChatRoom(4), nullptr);
    EXPECT_FALSE(chat::isRoomReady(7));
    // One text per call above, in the same order. Index 4 is already outside, so there are at most
    // four rooms.
    EXPECT_EQ(asserts.take(), (Texts{"roomId >= 0 && roomId < gChatRooms.size() && gXmpp",
                                     "index >= 0 && index < gChatRooms.size()",
                                     "index >= 0 && index < gChatRooms.size()",
                                     "roomId >= 0 && roomId < gChatRooms.size()"}));
}

// This fixture installs no request sender, so no credentials request gets a handle. The failure
// shows both in the return value and in hasConnectionError.
TEST_F(ChatFilterTest, ConnectWithoutARequestLayerFailsAndReportsIt) {
    EXPECT_FALSE(chat::connect("DE"));
    EXPECT_TRUE(chat::hasConnectionError());
    EXPECT_EQ(asserts.take(), (Texts{"gRequestCredentialsHandle != 0"}));
}

}  // namespace
