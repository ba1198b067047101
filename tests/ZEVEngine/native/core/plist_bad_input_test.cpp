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
    logCapture.start();
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(load(bytes.substr(0, length)), nullptr) << length;
    std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to read plist element"), std::string::npos);
    // Every single flipped byte either fails or reads a tree; nothing leaks or crashes.
    for (size_t i = 12; i < bytes.size(); ++i) {
        std::string broken = bytes;
        broken[i] = static_cast<char>(broken[i] ^ 0x5A);
        logCapture.start();
        plist::releaseElement(load(broken));
        logCapture.take();
    }
    asserts.take();
}

// Damaged input is logged, never asserted.
TEST_F(PlistTest, MalformedBinaryDocumentsFailWithALoggedError) {
    struct Case {
        std::string root;
        const char* reason;
    } cases[] = {
        {"\x07", "unknown element type"},
        {"\xff", "unknown element type"},
        {"\x05" + u32(1) + std::string("\x09\x00", 2), "unknown element type"},
        {"\x06" + u32(1) + "\x10" + "ab\x01", "name past the end"},
        {"\x03" + u32(100) + "abc", "data past the end"},
        {"\x04" + u32(0xFFFFFFFF) + "abc", "data past the end"},
        {"\x01" "ab", "number past the end"},
        {"\x05" + u32(0x7FFFFFFF) + "\x00\x01\x00\x01", "element count beyond the data"},
    };
    for (const auto& c : cases) {
        logCapture.start();
        EXPECT_EQ(load(binaryDocument(c.root)), nullptr) << c.reason;
        std::string log = logCapture.take();
        EXPECT_NE(log.find(std::string("Fail to read plist element: ") + c.reason), std::string::npos) << log;
        EXPECT_TRUE(asserts.take().empty()) << c.reason;
    }
}

TEST_F(PlistTest, BinaryDictionaryWithoutNamesSavesSafely) {
    // A child with an empty name (no bytes, or a first byte 0) loads without a name; writing that dictionary
    // gives no payload.
    for (const std::string& child : {std::string("\x00\x00\x01", 3), std::string("\x02\x00x\x00\x01", 5)}) {
        SCOPED_TRACE(child.size());
        Elem root = load(binaryDocument("\x06" + u32(1) + child));
        ASSERT_EQ(root.getType(), plist::tDict);
        EXPECT_EQ(root.getElemByIndex(0).getName(), nullptr);
        EXPECT_EQ(save(root.get(), true).size(), 13u);
        EXPECT_EQ(asserts.take(), (std::vector<std::string>{"elemName", "elemName"}));  // measured, then written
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

TEST_F(PlistTest, MalformedTextDocumentsFail) {
    const char* cases[] = {
        "<plist><dict><key>a</key><integer>1</integer>",
        "<plist><integer>1",
        "<plist><string>never closed",
        "<plist><unknown/></plist>",
        "<plist><array><integer>1</integer><bogus></array></plist>",
        "<plist><dict><key>a",
        "<plist><true",
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    texts.push_back("<plist><dict><key>" + std::string(256, 'k') + "</key><true/></dict></plist>");
    // An atlas property list cut in the middle of a frame.
    texts.push_back("<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{0,0},{8");
    for (const std::string& text : texts) {
        logCapture.start();
        EXPECT_EQ(load(text), nullptr) << text;
        EXPECT_NE(logCapture.take().find("Fail to read plist element: "), std::string::npos) << text;
        EXPECT_TRUE(asserts.take().empty()) << text;
    }
}

}  // namespace
