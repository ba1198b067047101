#include <iterator>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/plist_test_util.h"

namespace {

using plist::Elem;

std::string binaryDocument(const std::string& root) { return std::string("ZAR3_PBH\0\0\0\0", 12) + root; }

std::string u32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST_F(PlistTest, EveryTruncatedBinaryDocumentFails) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addString("name", "value");
    root.addArray("list").addFloat(nullptr, 1.0f);
    auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, "d", nullptr));
    data->setData("abc", 3);
    static_cast<plist::Array*>(root.get())->add(data);
    std::string bytes = save(root.get(), true);
    root.clear();
    // Each is reported: by a reader's assertion, or by the reader's own count check in the log.
    for (size_t length = 13; length < bytes.size(); ++length) {
        logCapture.start();
        EXPECT_EQ(load(bytes.substr(0, length)), nullptr) << length;
        const bool logged = !logCapture.take().empty();
        EXPECT_TRUE(!asserts.take().empty() || logged) << length;
    }
    // Every single flipped byte either fails or reads a tree; nothing leaks or crashes.
    for (size_t i = 12; i < bytes.size(); ++i) {
        std::string broken = bytes;
        broken[i] = static_cast<char>(broken[i] ^ 0x5A);
        plist::releaseElement(load(broken));
    }
    asserts.take();
}

// Damaged input is reported with the reader's own assertion for it (a failed child also with its container's)
// and the read fails.
TEST_F(PlistTest, MalformedBinaryDocumentsFailWithTheReadersAssertions) {
    struct Case {
        std::string root;
        Texts asserted;
    } cases[] = {
        {"\x07", {"elemType < tNum"}},
        {"\xff", {"elemType < tNum"}},
        {"\x05" + u32(1) + std::string("\x09\x00", 2), {"elemType < tNum", "elems[i]"}},
        {"\x06" + u32(1) + "\x10" + "ab\x01", {"bufPos + nameLen < bufSize", "elems[i]"}},
        {std::string("\x00", 1), {"buf && bufPos < bufSize"}},
        {"\x03" + u32(100) + "abc", {"bufPos + dataSize <= bufSize"}},
        {"\x04" + u32(0xFFFFFFFF) + "abc", {"bufPos + dataSize <= bufSize"}},
        {"\x01" "ab", {"buf && bufPos+4 <= bufSize"}},
        {"\x02" "abc", {"buf && bufPos+4 <= bufSize"}},
        {"\x03" "ab", {"buf && bufPos + 4 <= bufSize"}},
        {"\x05" "\x01", {"buf && bufPos + 4 <= bufSize"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asserted.front());
        EXPECT_EQ(load(binaryDocument(c.root)), nullptr);
        EXPECT_EQ(asserts.take(), c.asserted);
    }
    // A count that the data cannot hold is the reader's own check: logged, the read fails.
    logCapture.start();
    EXPECT_EQ(load(binaryDocument("\x05" + u32(0x7FFFFFFF) + "\x00\x01\x00\x01")), nullptr);
    EXPECT_NE(logCapture.take().find("Fail to read plist element: element count beyond the data"), std::string::npos);
}

TEST_F(PlistTest, BinaryDictionaryChildWithoutANameIsRefusedAsInTheTextForm) {
    // A child with an empty name (no bytes, or a first byte 0) is refused by the dictionary and reported; its
    // siblings load, and the document saves and reads back whole.
    for (const std::string& child : {std::string("\x00\x00\x01", 3), std::string("\x02\x00x\x00\x01", 5)}) {
        SCOPED_TRACE(child.size());
        const std::string named = std::string("\x04keep\x01", 6) + u32(7);
        Elem root = load(binaryDocument("\x06" + u32(3) + named + child + std::string("\x04zzzz\x00\x01", 7)));
        ASSERT_EQ(root.getType(), plist::tDict);
        EXPECT_EQ(asserts.take(), (std::vector<std::string>{"v && v->getName()"}));
        ASSERT_EQ(root.getNumElems(), 2);
        EXPECT_EQ(root.getElem("keep").getInt(0), 7);
        EXPECT_TRUE(root.getElem("zzzz").getBool(false));
        Elem again = load(save(root.get(), true));
        EXPECT_TRUE(treesEqual(root.get(), again.get()));
        EXPECT_TRUE(asserts.take().empty());
        again.clear();
        root.clear();
    }
}

TEST_F(PlistTest, DeepNestingFailsInBothForms) {
    std::string text = "<plist>";
    for (int i = 0; i < 100000; ++i) text += "<array>";
    logCapture.start();
    EXPECT_EQ(load(text), nullptr);
    std::string binary = binaryDocument("");
    for (int i = 0; i < 100000; ++i) binary += "\x05" + u32(1);
    EXPECT_EQ(load(binary), nullptr);
    std::string log = logCapture.take();
    EXPECT_NE(log.find("elements nested too deeply"), std::string::npos);

    // The limit itself still reads.
    std::string deep = "<plist>";
    for (int i = 0; i <= plist::kMaxReadDepth; ++i) deep += "<array>";
    for (int i = 0; i <= plist::kMaxReadDepth; ++i) deep += "</array>";
    Elem ok = load(deep + "</plist>");
    EXPECT_EQ(ok.getType(), plist::tArray);
    ok.clear();
    asserts.take();
}

TEST_F(PlistTest, MalformedTextDocumentsFailWithTheReadersAssertions) {
    struct Case {
        std::string text;
        Texts asserted;
    };
    const Case cases[] = {
        {"<plist><dict><key>a</key><integer>1</integer>", {"nextElem", "elem"}},
        {"<plist><integer>1", {"nextElem"}},
        {"<plist><string>never closed", {"nextElem"}},
        {"<plist><unknown/></plist>", {"elemType < tNum"}},
        {"<plist><array><integer>1</integer><bogus></array></plist>", {"elemType < tNum", "elem"}},
        {"<plist><dict><key>a", {"elemType < tNum", "elem"}},
        {"<plist><true", {"nextElem"}},
        {"<plist><dict><key>" + std::string(256, 'k') + "</key><true/></dict></plist>",
         {"strLen < (sizeof(name)/sizeof(name[0]))", "elem"}},
        // An atlas property list cut in the middle of a frame.
        {"<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{0,0},{8",
         {"nextElem", "elem", "elem", "elem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(load(c.text), nullptr);
        EXPECT_EQ(asserts.take(), c.asserted);
    }
}

}  // namespace
