/*
 * Checks the text and binary forms of a tree: the exact text written, what the readers accept, and
 * that a saved tree reads back equal. Most cases go through document(), which wraps a body in the
 * header and closing tag, then load(), and compare the resulting tree or its saved bytes. Trees
 * made here or returned by load() belong to the test and must be released. Reports collect in
 * asserts until take() empties it, so an exact match on it also shows that the calls before it
 * raised nothing else.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/core/plist_test_util.h"

namespace {

using plist::Elem;

// Compared byte for byte with what the writer puts out, so it must follow the writer's header
// exactly, line breaks included.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

std::string document(const std::string& body) { return kHeader + body + "\n</plist>"; }

// A tree with every type, nested containers and texts that need escaping.
plist::Element* makeTree() {
    // The handle does not free the tree when it goes out of scope, so the caller receives the root
    // and has to release it.
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addBool("flag", true);
    root.addBool("off", false);
    root.addInt("count", -42);
    root.addInt("max", 2147483647);
    // Text keeps six decimals, so 0.25 and the -1.5 below survive exactly. A value such as
    // 0.1234567 would not come back equal.
    root.addFloat("ratio", 0.25f);
    // The literal "&amp;" has to be escaped once more on saving, or it would read back as a bare
    // "&".
    root.addString("text", "tags </string> & <b> &amp; stay \"as\" 'they' are");
    root.addString("empty", "");
    root.addString("key <&> odd", "x");
    auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, "blob", nullptr));
    // Zero and high bytes show that the length is kept rather than taken from a terminator. Five
    // bytes also need padding in base64.
    const uint8_t bytes[] = {0, 1, 2, 0xFE, 0xFF};
    data->setData(bytes, sizeof(bytes));
    static_cast<plist::Array*>(root.get())->add(data);
    Elem list = root.addArray("list");
    list.addInt(nullptr, 1);
    list.addString(nullptr, "two");
    list.addArray(nullptr);
    Elem inner = list.addDict(nullptr);
    inner.addFloat("f", -1.5f);
    inner.addDict("deep").addArray("deeper").addBool(nullptr, true);
    root.addDict("nothing");
    return root.get();
}

// Every name and data block of the tree lies in the arena (nothing fell back to the heap).
bool allFromArena(const plist::Element* elem, const plist::Allocator* allocator) {
    // Children of an array have no name, so null is accepted here.
    if (elem->getName() && !allocator->owns(elem->getName())) return false;
    if (elem->getType() == plist::tData || elem->getType() == plist::tString)
        return allocator->owns(static_cast<const plist::Data*>(elem)->getData());
    if (elem->getType() == plist::tArray || elem->getType() == plist::tDict) {
        auto* array = static_cast<const plist::Array*>(elem);
        for (uint32_t i = 0; i < array->getNumElems(); ++i)
            if (!allFromArena(array->getElem(i), allocator)) return false;
    }
    // Booleans, integers and floats have no data block, so their name was all there was to check.
    return true;
}

TEST_F(PlistTest, TextLayoutOfASmallDictionary) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addInt("a", 5);
    std::string text = save(root.get(), false);
    // The saved length includes a terminating zero after the closing tag, so the expected string
    // needs it too.
    EXPECT_EQ(text, kHeader + "<dict>\n\t<key>a</key>\n\t<integer>5</integer>\n</dict>\n</plist>" + '\0');
    root.clear();
}

TEST_F(PlistTest, TextLayoutOfEveryType) {
    Elem root = plist::createElement(plist::tArray, nullptr, nullptr);
    root.addBool(nullptr, true);
    root.addFloat(nullptr, 123456792.0f);  // the float nearest to 123456789
    root.addString(nullptr, "a<b&c>d");
    auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, nullptr, nullptr));
    // Three bytes fill the first group "AQID"; the fourth stands alone and becomes "BA==".
    data->setData("\x01\x02\x03\x04", 4);
    static_cast<plist::Array*>(root.get())->add(data);
    root.addArray(nullptr);
    root.addDict(nullptr).addDict("k");
    std::string text = save(root.get(), false);
    // Of the special characters in this string only "<" and "&" are escaped, ">" stays as it is.
    // Empty containers are written as an opening and a closing tag on separate lines, one tab
    // deeper per level.
    EXPECT_EQ(text, document("<array>\n"
                             "\t<true/>\n"
                             "\t<real>123456792.000000</real>\n"
                             "\t<string>a&lt;b&amp;c>d</string>\n"
                             "\t<data>AQIDBA==</data>\n"
                             "\t<array>\n\t</array>\n"
                             "\t<dict>\n\t\t<key>k</key>\n\t\t<dict>\n\t\t</dict>\n\t</dict>\n"
                             "</array>") +
                        '\0');
    root.clear();
}

TEST_F(PlistTest, BothFormsReadBackEqual) {
    plist::Element* tree = makeTree();
    for (bool binary : {true, false}) {
        std::string bytes = save(tree, binary);
        plist::Element* loaded = load(bytes);
        ASSERT_NE(loaded, nullptr) << binary;
        EXPECT_TRUE(treesEqual(tree, loaded)) << binary;
        // Saving the loaded tree must give the same bytes, which also catches differences in order
        // or formatting that a comparison of trees could miss.
        EXPECT_EQ(save(loaded, binary), bytes) << binary;
        plist::releaseElement(loaded);
    }
    plist::releaseElement(tree);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(PlistTest, BinaryHeaderSizesTheArenaExactly) {
    plist::Element* tree = makeTree();
    std::string bytes = save(tree, true);
    ASSERT_EQ(bytes.substr(0, 8), "ZAR3_PBH");
    uint32_t memorySize;
    // The size lies in the four bytes after the eight of the signature. It is copied out because
    // the position need not be aligned for a uint32_t.
    std::memcpy(&memorySize, bytes.data() + 8, 4);
    EXPECT_EQ(memorySize, tree->getMemorySize());

    // The arena gets exactly the announced size, with no slack. If the size were computed too
    // small, some name or data block would fall outside it and allFromArena() would fail.
    auto* allocator = new plist::Allocator(memorySize);
    plist::Element* loaded = load(bytes, allocator);
    ASSERT_NE(loaded, nullptr);
    EXPECT_LE(allocator->getUsed(), memorySize);
    EXPECT_TRUE(allFromArena(loaded, allocator));
    EXPECT_TRUE(treesEqual(tree, loaded));
    // The loaded tree holds its own reference to the arena, so the test may drop its reference
    // first.
    allocator->release();
    plist::releaseElement(loaded);
    plist::releaseElement(tree);
}

TEST_F(PlistTest, EscapedTextAndKeysReadBackWhole) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    // Name and value both contain their own closing tag, which would end the element early if "<"
    // were written unescaped.
    root.addString("a</key>&b", "x</string>y");
    std::string text = save(root.get(), false);
    EXPECT_NE(text.find("<key>a&lt;/key>&amp;b</key>"), std::string::npos);
    EXPECT_NE(text.find("<string>x&lt;/string>y</string>"), std::string::npos);
    Elem loaded = load(text);
    EXPECT_STREQ(loaded.getElem("a</key>&b").getString(nullptr), "x</string>y");
    loaded.clear();
    root.clear();
}

TEST_F(PlistTest, ReaderDecodesOnlyTheFiveStandardEntities) {
    struct Case {
        const char* stored;
        const char* read;
    } cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"a & b", "a & b"},
        {"&nbsp;&#60;&amp", "&nbsp;&#60;&amp"},
        {"&amp;lt;", "&lt;"},
        {"x < y", "x < y"},  // a lone "<" in an old document
    };
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again to "<".
    // Numeric and unknown entities, and one without its semicolon, stay as written.
    for (const auto& c : cases) {
        Elem root = load(document(std::string("<dict><key>k</key><string>") + c.stored + "</string></dict>"));
        EXPECT_STREQ(root.getElem("k").getString(nullptr), c.read) << c.stored;
        root.clear();
    }
}

TEST_F(PlistTest, DataPaddingLeavesNoZeroBytes) {
    struct Case {
        const char* text;
        uint32_t size;
    } cases[] = {{"AA==", 1}, {"AAA=", 2}, {"AAAA", 3}, {"Zm9vYg==", 4}, {"", 0}};
    // Every four characters give three bytes, less one for each "=": "Zm9vYg==" is 2 * 3 - 2 = 4.
    for (const auto& c : cases) {
        Elem root = load(document(std::string("<data>") + c.text + "</data>"));
        ASSERT_EQ(root.getType(), plist::tData) << c.text;
        // Starts at a value no case expects, so a size that was never written is noticed, even for
        // the empty data.
        uint32_t size = 99;
        root.getData(&size);
        EXPECT_EQ(size, c.size) << c.text;
        root.clear();
    }
    // Three characters are not a whole group, so nothing is decoded: the size is 0 and the
    // assertion reports it.
    Elem odd = load(document("<data>AAA</data>"));
    uint32_t size = 99;
    odd.getData(&size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(asserts.take(), Texts{"!(base64len % 4)"});
    odd.clear();
}

TEST_F(PlistTest, TextReaderEdgeCases) {
    Elem root = load(document("<dict>\n"
                              "<key>u</key><ustring>wide</ustring>\n"
                              "<key>ea</key><array/>\n"
                              "<key>ed</key><dict/>\n"
                              "<key>t</key><true/><key>f</key><false/>\n"
                              "<integer>7</integer>\n"
                              "<key>dup</key><integer>1</integer><key>dup</key><integer>2</integer>\n"
                              "<key>r</key><real> -2.5e1</real>\n"
                              "</dict>"));
    ASSERT_EQ(root.getType(), plist::tDict);
    // <ustring> is only another spelling on reading; the tree holds a plain string, which is saved
    // as <string> further down.
    EXPECT_EQ(root.getElem("u").getType(), plist::tString);
    EXPECT_EQ(root.getElem("ea").getType(), plist::tArray);
    EXPECT_EQ(root.getElem("ea").getNumElems(), 0);
    EXPECT_EQ(root.getElem("ed").getType(), plist::tDict);
    EXPECT_TRUE(root.getElem("t").getBool(false));
    EXPECT_FALSE(root.getElem("f").getBool(true));
    // The dictionary replaces a child of the same name, so the later value wins.
    EXPECT_EQ(root.getElem("dup").getInt(0), 2);
    EXPECT_FLOAT_EQ(root.getElem("r").getFloat(0), -25.0f);
    // Seven names remain: u, ea, ed, t, f, dup and r. The integer without a key is refused with
    // one assertion, and reading goes on after it.
    EXPECT_EQ(root.getNumElems(), 7);  // the child without a key was not added
    EXPECT_EQ(asserts.take(), Texts{"v && v->getName()"});
    std::string text = save(root.get(), false);
    EXPECT_NE(text.find("<string>wide</string>"), std::string::npos);
    root.clear();

    Elem empty = load(document("<dict/>"));
    EXPECT_EQ(empty.getType(), plist::tDict);
    EXPECT_EQ(empty.getNumElems(), 0);
    empty.clear();
}

// <real> reads as the C library's atof and <integer> as its atoi, whatever the text.
TEST_F(PlistTest, NumbersReadAsTheCLibraryReadsThem) {
    const char* const texts[] = {"0x1p3", "1e400", "-1e-400", "+-1", "20000000000000000000", "-20000000000000000000",
                                 "2147483648", "-2147483649", " \t\n12", "+7", "1.5", "-0", "-0.0", ".5", "5.",
                                 "3.14159265358979323846264338327950288", "1e-45", "inf", "-Infinity", "nan",
                                 "12abc", "", "abc", "0x10", "1,5", "999999999", "-999999999", "0.1e1"};
    for (const char* text : texts) {
        Elem root = load(document(std::string("<array><real>") + text + "</real><integer>" + text +
                                  "</integer></array>"));
        ASSERT_EQ(root.getNumElems(), 2) << text;
        const float expectedReal = static_cast<float>(std::atof(text));
        // The default of 1 differs from the 0 that unreadable text gives, so a getter that fell
        // back to its default would be caught.
        const float real = root.getElemByIndex(0).getFloat(1);
        // Comparing bytes tells -0.0 from 0.0 and lets a NaN match itself; == would get both
        // wrong.
        EXPECT_EQ(std::memcmp(&real, &expectedReal, sizeof(real)), 0) << text << ": " << real << " vs " << expectedReal;
        EXPECT_EQ(root.getElemByIndex(1).getInt(1), std::atoi(text)) << text;
        root.clear();
    }
    // The named cases of their own, as this platform's C library gives them.
    Elem named = load(document("<array><real>0x1p3</real><real>1e400</real><real>-1e-400</real><real>+-1</real>"
                               "<integer>20000000000000000000</integer></array>"));
    // Hexadecimal with a binary exponent: 1 * 2^3 = 8.
    EXPECT_EQ(named.getElemByIndex(0).getFloat(0), 8.0f);
    EXPECT_TRUE(std::isinf(named.getElemByIndex(1).getFloat(0)));
    // The value underflows to zero but keeps its sign. As -0.0 == 0.0, the sign needs a check of
    // its own beside the comparison below.
    EXPECT_TRUE(std::signbit(named.getElemByIndex(2).getFloat(0)));
    EXPECT_EQ(named.getElemByIndex(2).getFloat(1), 0.0f);
    // With two signs there is no number to read, so the result is 0 and not the default 1.
    EXPECT_EQ(named.getElemByIndex(3).getFloat(1), 0.0f);
    EXPECT_EQ(named.getElemByIndex(4).getInt(0), std::atoi("20000000000000000000"));
    named.clear();
}

TEST_F(PlistTest, DocumentDetection) {
    // The signature alone is not enough, at least one byte has to follow it. Twelve bytes pass
    // that test but hold only the header and no root, so loading them fails as well.
    EXPECT_FALSE(plist::isPlistData("ZAR3_PBH", 8));
    EXPECT_EQ(load("ZAR3_PBH"), nullptr);
    EXPECT_EQ(load(std::string("ZAR3_PBH\0\0\0\0", 12)), nullptr);
    EXPECT_TRUE(plist::isPlistData("ZAR3_PBH\x01", 9));
    // Leading blanks before the tag are allowed.
    EXPECT_TRUE(plist::isPlistData("  <plist>", 9));
    EXPECT_FALSE(plist::isPlistData("<plis", 5));
    EXPECT_FALSE(plist::isPlistData(nullptr, 20));
    EXPECT_EQ(load("no document here"), nullptr);
    EXPECT_EQ(load("<plist>"), nullptr);
    EXPECT_EQ(plist::loadFromMemory(nullptr, 10, nullptr), nullptr);

    // A document without its closing tag loads, with the reader's assertion.
    Elem open = load(kHeader + "<integer>3</integer>\n<");
    EXPECT_EQ(open.getInt(0), 3);
    // This single text is all that was collected since the start of the test, so the refused
    // inputs above failed without an assertion.
    EXPECT_EQ(asserts.take(), Texts{"isBinary || !strncmp((char*)data + dataPos, \"</plist>\", 8)"});
    open.clear();
    EXPECT_EQ(plist::saveToMemory(nullptr, true, nullptr), nullptr);
}

}  // namespace
