/*
 * Checks the text conversions against fixed bytes and code points: UTF-8 decoding and encoding,
 * case mapping of single code points and of whole strings, and conversion to and from wide
 * strings. Decoding goes through a small helper that bundles the code point with the consumed
 * length, so a table row can check both. Bad input must yield U+FFFD rather than a failure. The
 * tests share no state and can run in any order.
 */
#include "ZEVEngine/native/tools/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

struct Decoded {
    uint32_t codePoint;
    uint32_t length;
};

Decoded decode(const std::string& bytes) {
    // 99 is no valid length, so a decoder that forgets to write the length fails every row instead
    // of passing by luck.
    uint32_t length = 99;
    uint32_t cp = utf8_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &length);
    return {cp, length};
}

TEST(Utf8Test, DecodesValidAndRejectsMalformedSequences) {
    struct Case {
        std::string bytes;
        uint32_t codePoint;
        uint32_t length;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC0\x80", 0xFFFD, 1},          // overlong
        {"\xE0\x80\xAF", 0xFFFD, 1},      // overlong
        {"\xF0\x80\x80\xAF", 0xFFFD, 1},  // overlong
        {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
        {"\x80", 0xFFFD, 1},              // stray continuation
        {"\xE2\x82", 0xFFFD, 1},          // truncated
        {"\xC3(", 0xFFFD, 1},             // bad continuation
        {"", 0xFFFD, 0},
    };
    for (const auto& c : cases) {
        Decoded d = decode(c.bytes);
        EXPECT_EQ(d.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Test, EncodesAndReplacesInvalidValues) {
    // Four bytes hold the longest sequence and there is no terminator, so each string is built
    // from the returned length. 0xD800 is a surrogate and 0x110000 lies past the last code point;
    // both encode as U+FFFD, the bytes EF BF BD.
    char out[4];
    EXPECT_EQ(std::string(out, utf8_encode(0x20AC, out)), "\xE2\x82\xAC");
    EXPECT_EQ(std::string(out, utf8_encode(0x1F600, out)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(std::string(out, utf8_encode(0xD800, out)), "\xEF\xBF\xBD");
    EXPECT_EQ(std::string(out, utf8_encode(0x110000, out)), "\xEF\xBF\xBD");
}

TEST(Utf8Test, CaseMappingOfSingleCodePoints) {
    // Code points without a single counterpart map to themselves, such as 0xDF or a digit. 0x1C4,
    // 0x1C5 and 0x1C6 are one letter in upper, title and lower case, so title differs from upper
    // there. The unknown case number 3 gives U+FFFD.
    struct Case {
        int caseNumber;
        uint32_t in, out;
    } cases[] = {
        {ucUpper, 0xDF, 0xDF},     {ucUpper, 0xE0, 0xC0},     {ucLower, 0xC0, 0xE0},     {ucLower, 'B', 'b'},
        {ucUpper, 0x101, 0x100},   {ucLower, 0x100, 0x101},   {ucTitle, 0x101, 0x100},   {ucUpper, 0x3C9, 0x3A9},
        {ucLower, 0x410, 0x430},   {ucTitle, 0x1C6, 0x1C5},   {ucUpper, 0x1C5, 0x1C4},   {ucLower, 0x1C5, 0x1C6},
        {ucLower, 0x10400, 0x10428}, {ucUpper, 0x1044F, 0x10427}, {ucUpper, '1', '1'},   {ucUpper, 0x4E2D, 0x4E2D},
        {3, 'a', 0xFFFD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode_convertCase(c.caseNumber, c.in), c.out) << c.caseNumber << " " << std::hex << c.in;
}

TEST(Utf8Test, CaseMappingOfTexts) {
    // The literals are split because a hex escape takes in every hex digit that follows: unsplit,
    // the e would join \x9F.
    EXPECT_STREQ(simple_string_impl::toUpper("stra\xC3\x9F" "e \xC3\xA0!"), "STRA\xC3\x9F" "E \xC3\x80!");
    EXPECT_STREQ(simple_string_impl::toLower("\xC3\x80 B"), "\xC3\xA0 b");
    EXPECT_STREQ(simple_string_impl::toLower("already"), "already");
    // An invalid byte before the first change is kept, after it becomes U+FFFD.
    EXPECT_STREQ(simple_string_impl::toLower("x\xFF" "A\xFF"), "x\xFF" "a\xEF\xBF\xBD");
}

TEST(Utf8Test, WideTextConversion) {
    std::wstring wide = L"a\u00e9\u20ac\U0001F600";
    std::string utf8 = wstringToUtf8(wide);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8ToWstring(utf8), wide);
    // With a target string given, the result is appended: "x" plus L"y" gives "xy".
    std::string out = "x";
    EXPECT_EQ(wstringToUtf8(L"y", &out), "xy");
}

}  // namespace
