#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/plist_test_util.h"

namespace {

using plist::Elem;

std::string binaryDocument(const std::string& root) { return std::string("ZAR3_PBH\0\0\0\0", 12) + root; }

std::string u32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The lines of the log other than the assertion reports.
std::string besidesAssertions(const std::string& log) {
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("assertion fault") == std::string::npos) kept += line + "\n";
    return kept;
}

TEST_F(PlistTest, EveryTruncatedBinaryDocumentFails) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addString("name", "value");
    root.addArray("list").addFloat(nullptr, 1.0f);
    auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, "d", nullptr));
    data->setData("abc", 3);
    static_cast<plist::Array*>(root.get())->add(data);
    std::string bytes = save(root.get(), true);
    root.clear();
    // A cut inside the root is reported: by the failed check's assertion, or as a count beyond the data.
    for (size_t length = 0; length < bytes.size(); ++length) {
        logCapture.start();
        EXPECT_EQ(load(bytes.substr(0, length)), nullptr) << length;
        const std::string logged = besidesAssertions(logCapture.take());
        const bool asserted = !asserts.take().empty();
        if (length > 12)
            EXPECT_TRUE(asserted || logged.find("element count beyond the data") != std::string::npos) << length;
    }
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

// A failed check is reported by its assertion alone; a count that no check of the form covers is logged.
TEST_F(PlistTest, MalformedBinaryDocumentsFailWithTheirReport) {
    struct Case {
        std::string root;
        const char* assertion;
        const char* logged;
    } cases[] = {
        {"\x07", "elemType < tNum", nullptr},
        {"\xff", "elemType < tNum", nullptr},
        {"\x05" + u32(1) + std::string("\x09\x00", 2), "elemType < tNum", nullptr},
        {"\x06" + u32(1) + "\x10" + "ab\x01", "bufPos + nameLen < bufSize", nullptr},
        {"\x03" + u32(100) + "abc", "bufPos + dataSize <= bufSize", nullptr},
        {"\x04" + u32(0xFFFFFFFF) + "abc", "bufPos + dataSize <= bufSize", nullptr},
        {"\x01" "ab", "buf && bufPos+4 <= bufSize", nullptr},
        {"\x05" + u32(0x7FFFFFFF) + "\x00\x01\x00\x01", nullptr,
         "Fail to read plist element: element count beyond the data (offset 17)\n"},
    };
    for (const auto& c : cases) {
        logCapture.start();
        EXPECT_EQ(load(binaryDocument(c.root)), nullptr) << c.root.size();
        const std::string logged = besidesAssertions(logCapture.take());
        if (c.logged)
            EXPECT_THAT(logged, ::testing::EndsWith(c.logged));
        else
            EXPECT_EQ(logged, "") << "the assertion alone";
        auto raised = asserts.take();
        if (c.assertion) {
            ASSERT_FALSE(raised.empty());
            EXPECT_EQ(raised.front(), c.assertion);
        } else {
            EXPECT_TRUE(raised.empty());
        }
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
    for (const char* text : cases) {
        logCapture.start();
        EXPECT_EQ(load(text), nullptr) << text;
        logCapture.take();
    }
    std::string longKey = "<plist><dict><key>" + std::string(256, 'k') + "</key><true/></dict></plist>";
    logCapture.start();
    EXPECT_EQ(load(longKey), nullptr);
    logCapture.take();
    EXPECT_FALSE(asserts.take().empty());
}

}  // namespace
