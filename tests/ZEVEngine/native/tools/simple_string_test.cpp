/*
 * Tests a string held in a fixed buffer, where the terminator takes one of the SIZE places. Text
 * that is too long is cut to fit when assigned, formatted or replaced, while single-character
 * appends and ranges that do not fit are refused whole. Both kinds raise an assertion, and the
 * tests check the remaining text together with the captured conditions. The free helper functions
 * are tested last; they accept null without an assertion.
 */
#include "ZEVEngine/native/tools/simple_string.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/assertion_capture.h"

namespace {

using SimpleStringTest = support::AssertionTest;

TEST_F(SimpleStringTest, AssignCutsAtTheCapacity) {
    const char* forty = "0123456789012345678901234567890123456789";
    SimpleString<32> s(forty);
    EXPECT_EQ(s.length(), 31u);
    EXPECT_EQ(std::string(s.c_str()), std::string(forty, 31));
    EXPECT_EQ(asserts.take(), Texts{"!*p"});

    // 31 characters and the terminator fill the 32 places exactly, so nothing is reported.
    s = "exactly fits in thirty-one char";
    EXPECT_EQ(s.length(), 31u);
    EXPECT_TRUE(asserts.take().empty());

    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(asserts.take(), Texts{"v"});

    SimpleString<8> withLength("abcdefgh", 3);
    EXPECT_EQ(withLength, "abc");
    // An explicit length is not cut: 8 characters leave no place for the terminator, so the call
    // is refused and the string ends up empty.
    withLength.assign("abcdefgh", 8);
    EXPECT_TRUE(withLength.empty());
    withLength.assign(nullptr, 2);
    EXPECT_EQ(asserts.take(), (Texts{"len < SIZE", "str"}));
}

TEST_F(SimpleStringTest, FormatKeepsWhatFits) {
    SimpleString<4> small;
    // The return value is the number of characters kept, not the length the full text would have
    // had.
    EXPECT_EQ(small.format("%d", 1234567), 3u);
    EXPECT_EQ(small, "123");
    EXPECT_EQ(asserts.take(), Texts{"numChars < bufLen"});

    SimpleString<16> s;
    s.format("%s-%d", "ab", 5);
    s.appendFormat("/%02d", 7);
    EXPECT_EQ(s, "ab-5/07");
    // Seven of the 15 usable places are taken, so 8 of the 10 digits fit, and that is the number
    // returned.
    EXPECT_EQ(s.appendFormat("%s", "0123456789"), 8u);
    EXPECT_EQ(s, "ab-5/0701234567");
    EXPECT_EQ(s.format(nullptr), 0u);
    EXPECT_EQ(asserts.take(), (Texts{"numChars < bufLen", "format"}));

    SimpleString<4, wchar_t> wide;
    wide.format(L"%d", 1234567);
    EXPECT_EQ(std::wstring(wide.c_str()), L"123");
    EXPECT_EQ(wide.length(), 3u);
    EXPECT_EQ(asserts.take(), Texts{"numChars < bufLen"});
}

TEST_F(SimpleStringTest, AppendAndAccessRefuseBeyondTheCapacity) {
    SimpleString<4> s("ab");
    EXPECT_TRUE(s.append('c'));
    // Three characters and the terminator already fill the four places.
    EXPECT_FALSE(s.append('d'));
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s[2], 'c');
    // The index is past the buffer. The write is reported and does not reach the text.
    s[4] = 'x';
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.last(), 'c');
    EXPECT_TRUE(s.removeLast(2));
    // Only one character is left, so removing two is refused and that one stays.
    EXPECT_FALSE(s.removeLast(2));
    EXPECT_EQ(s, "a");
    s.clear();
    EXPECT_EQ(s.last(), '\0');
    EXPECT_EQ(asserts.take(), (Texts{"mLength+1 < SIZE", "index < SIZE", "mLength >= num", "!empty()"}));
}

TEST_F(SimpleStringTest, RangesSearchAndReplace) {
    SimpleString<32> s("hello world");
    // Both positions are included, so 6 to 10 gives five characters. erase() below takes a start
    // and a count instead.
    EXPECT_EQ(s.subString(6, 10), "world");
    EXPECT_EQ(s.find("o"), 4u);
    EXPECT_EQ(s.find("o", 5), 7u);
    EXPECT_EQ(s.find("xyz"), SimpleString<32>::npos);
    EXPECT_TRUE(s.erase(5, 6));
    EXPECT_EQ(s, "hello");
    EXPECT_TRUE(asserts.take().empty());

    EXPECT_TRUE(s.subString(3, 2).empty());
    EXPECT_TRUE(s.subString(2, 5).empty());
    // 3 + 3 is past the length of 5, so nothing is erased.
    EXPECT_FALSE(s.erase(3, 3));
    EXPECT_EQ(s.find(nullptr), SimpleString<32>::npos);
    EXPECT_EQ(s.replace("l", nullptr), 0u);
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(asserts.take(), (Texts{"toPos >= fromPos", "toPos < mLength", "fromPos+count <= mLength", "substr",
                                     "withStr"}));

    // Inserted text is not searched again, otherwise the new L pairs could not be told apart from
    // a fresh match in cases such as replacing - with +-.
    EXPECT_EQ(s.replace("l", "LL"), 2u);
    EXPECT_EQ(s, "heLLLLo");
    SimpleString<8> tight("a.b.c");
    // The result has exactly seven characters, the most that eight places can hold.
    EXPECT_EQ(tight.replace(".", "--"), 2u);
    EXPECT_EQ(tight, "a--b--c");
    // The full result would have 15 characters. It is cut to the first seven, but all four
    // replacements are counted.
    EXPECT_EQ(tight.replace("-", "+++"), 4u);
    EXPECT_EQ(tight, "a++++++");
    EXPECT_EQ(asserts.take().at(0), "!*p");
}

TEST_F(SimpleStringTest, ComparisonAndHelpers) {
    SimpleString<16> a("abc"), b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == SimpleString<16>("abc"));
    EXPECT_EQ(simple_string_impl::strlen(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(simple_string_impl::strlen(L"wide"), 4u);
    // Null compares equal to the empty string.
    EXPECT_EQ(simple_string_impl::strcmp(nullptr, ""), 0);
    EXPECT_EQ(simple_string_impl::atoi("-42"), -42);
    EXPECT_EQ(simple_string_impl::atol("1234567890123"), 1234567890123L);
    EXPECT_STREQ(simple_string_impl::strchr("a=b", '='), "=b");
    EXPECT_STREQ(simple_string_impl::wcschr(L"a=b", L'='), L"=b");
    EXPECT_EQ(simple_string_impl::strstr(static_cast<const char*>(nullptr), "a"), nullptr);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
