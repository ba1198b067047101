/*
 * Tests an array with a fixed number of places that refuses, with an assertion and a failure
 * result, whatever would go past its size or capacity. A refused call leaves the contents as they
 * were. The tests use a capacity of four and compare the contents and the captured assertion texts
 * after a group of calls.
 */
#include "ZEVEngine/native/tools/simple_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/assertion_capture.h"

namespace {

using SimpleArrayTest = support::AssertionTest;

std::string contents(const SimpleArray<char, 4>& array) { return std::string(array.begin(), array.end()); }

SimpleArray<char, 4> abcd() {
    SimpleArray<char, 4> array;
    for (char c : std::string("abcd")) array.add(c);
    return array;
}

// The add() without an argument returns a pointer to the new element, so its refusal is a null
// pointer instead of false.
TEST_F(SimpleArrayTest, FullArrayRefusesAdds) {
    SimpleArray<char, 4> array = abcd();
    EXPECT_FALSE(array.add('e'));
    EXPECT_EQ(array.add(), nullptr);
    EXPECT_FALSE(array.insert(array.begin(), 'x'));
    EXPECT_FALSE(array.resize(5));
    EXPECT_EQ(contents(array), "abcd");
    EXPECT_EQ(asserts.take(), (Texts{"canAdd()", "canAdd()", "canAdd() && where >= begin() && where <= end()",
                                     "size <= SIZE"}));
}

// removeAt shifts the later elements down, so abcd without index 1 is acd. removeAtFast moves the
// last element into the gap, giving adc, which is cheaper but changes the order.
TEST_F(SimpleArrayTest, RemoveKeepingOrderOrMovingTheLast) {
    SimpleArray<char, 4> ordered = abcd();
    EXPECT_TRUE(ordered.removeAt(1));
    EXPECT_EQ(contents(ordered), "acd");
    SimpleArray<char, 4> fast = abcd();
    EXPECT_TRUE(fast.removeAtFast(1));
    EXPECT_EQ(contents(fast), "adc");
    EXPECT_TRUE(fast.removeAtFast(2));
    EXPECT_EQ(contents(fast), "ad");

    // The index equals the current size, one past the last element, and is refused.
    EXPECT_FALSE(ordered.removeAt(3));
    EXPECT_FALSE(fast.removeAtFast(2));
    ordered.clear();
    EXPECT_FALSE(ordered.removeLast());
    EXPECT_EQ(asserts.take(), (Texts{"index < mNumElems", "index < mNumElems", "!empty()"}));
}

TEST_F(SimpleArrayTest, InsertResizeAndAccess) {
    SimpleArray<std::string, 4> array;
    ASSERT_TRUE(array.insert(array.end(), "b"));
    ASSERT_TRUE(array.insert(array.begin(), "a"));
    ASSERT_TRUE(array.insert(array.end(), "d"));
    ASSERT_TRUE(array.insert(array.begin() + 2, "c"));
    EXPECT_EQ(std::vector<std::string>(array.begin(), array.end()), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(array.indexOf("c"), 2);
    EXPECT_EQ(array.indexOf("z"), -1);

    ASSERT_TRUE(array.resize(1));
    // The places grown into held b and c before the shrink; they must come back as default values,
    // not with that old text.
    ASSERT_TRUE(array.resize(3));
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[2], "") << "grown elements start default";
    *array.add() = "x";
    EXPECT_EQ(array[3], "x");
    EXPECT_TRUE(asserts.take().empty());

    // Index 2 is within the capacity but past the size, and 100 is past both. Both are reported,
    // and operator[] still returns a reference.
    array.resize(2);
    (void)array[2];
    (void)array[100];
    EXPECT_EQ(asserts.take(), (Texts{"index < mNumElems", "index < mNumElems"}));
    SimpleArray<std::string, 4> other;
    // There is room for two more, so the refusal is due to the position, which lies outside this
    // array.
    EXPECT_FALSE(array.insert(other.begin(), "y"));
    EXPECT_EQ(asserts.take(), Texts{"canAdd() && where >= begin() && where <= end()"});
}

}  // namespace
