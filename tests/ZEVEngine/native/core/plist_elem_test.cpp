/*
 * Builds small trees through Elem handles and the element classes, then checks values, names,
 * order, lookup, sizes and lifetimes in memory. An Elem does not own what it points at: a tree
 * outlives its handles and goes away with clear() or releaseElement(), and child handles into it
 * are dangling from then on. A child given to a container is freed with that container. Refusals
 * are read from the fixture's captures; asserts.take() also empties what was collected, so its
 * position in a test decides which calls it covers.
 */
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/plist_loans.h"
#include "tests/ZEVEngine/native/core/plist_test_util.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

using plist::Elem;

TEST_F(PlistTest, TypedGettersAnswerDefaults) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addFloat("f", -2.7f);
    root.addInt("i", 3);
    root.addString("s", "text");
    auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, "d", nullptr));
    data->setData("xy", 2);
    static_cast<plist::Array*>(root.get())->add(data);

    // The conversion from float cuts toward zero: -2.7 gives -2, where rounding or flooring would
    // give -3.
    EXPECT_EQ(root.getElem("f").getInt(0), -2);
    EXPECT_FLOAT_EQ(root.getElem("i").getFloat(0), 3.0f);
    EXPECT_STREQ(root.getElem("d").getString("def"), "def");
    EXPECT_STREQ(root.getElem("s").getString("def"), "text");
    // A string does not convert to a boolean, so this true is the default that was passed in.
    EXPECT_TRUE(root.getElem("s").getBool(true));
    EXPECT_EQ(root.getElem("missing").getInt(9), 9);
    uint32_t size = 0;
    EXPECT_EQ(root.getElem("s").getData(&size), nullptr);
    EXPECT_NE(root.getElem("d").getData(&size), nullptr);
    EXPECT_EQ(size, 2u);

    Elem invalid;
    // A handle without an element reports tNum as its type and "" as its name. A real element
    // without a name gives a null name instead, so the two cases can be told apart.
    EXPECT_EQ(invalid.getType(), plist::tNum);
    EXPECT_STREQ(invalid.getName(), "");
    EXPECT_EQ(invalid.toString(), nullptr);
    EXPECT_EQ(invalid.getNumElems(), 0);
    EXPECT_FALSE(invalid.addInt("x", 1));

    EXPECT_STREQ(root.getElem("i").toString(), "3");
    EXPECT_STREQ(root.getElem("f").toString(), "-2.700000");
    EXPECT_STREQ(root.getElem("d").toString(), "[data]");
    EXPECT_STREQ(root.toString(), "[dict]");
    root.clear();
    EXPECT_FALSE(root.isValid());
}

// A loan ends with its owner's word, or when its tree is freed alone, inside a larger one or child by child;
// other loans stay open.
TEST_F(PlistTest, LoansEndWhenTheirTreeIsFreedWhoeverFreesIt) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    Elem child = root.addDict("child");
    Elem grandchild = child.addArray("list");
    Elem other = plist::createElement(plist::tArray, nullptr, nullptr);
    // A loan is a number rather than a pointer, so it can still be looked up after its tree is
    // gone. Two loans of one root are separate and end separately; a null tree gets 0.
    const uint32_t whole = plist::openLoan(root.get());
    const uint32_t inner = plist::openLoan(grandchild.get());
    const uint32_t second = plist::openLoan(root.get());
    const uint32_t apart = plist::openLoan(other.get());
    EXPECT_EQ(plist::openLoan(nullptr), 0u);
    EXPECT_EQ(plist::loanRoot(inner), grandchild.get());
    plist::endLoan(second);
    EXPECT_EQ(plist::loanRoot(second), nullptr);
    EXPECT_EQ(plist::loanRoot(whole), root.get()) << "another loan of the same tree stays";
    // The loan was opened on "list", two levels down, yet removing "child" ends it, because the
    // whole subtree is freed. The child and grandchild handles dangle from here on.
    root.removeElem("child");
    EXPECT_EQ(plist::loanRoot(inner), nullptr) << "freed with the subtree around it";
    EXPECT_EQ(plist::loanRoot(whole), root.get());
    root.clear();
    EXPECT_EQ(plist::loanRoot(whole), nullptr);
    EXPECT_EQ(plist::loanRoot(apart), other.get());
    plist::releaseElement(other.get());
    EXPECT_EQ(plist::loanRoot(apart), nullptr);
    plist::endLoan(apart);  // already ended: nothing
}

// A path is split at its dots and each part is looked up by exact, case-sensitive name in a
// dictionary. A missing part anywhere gives an invalid handle.
TEST_F(PlistTest, LookupByNameIndexAndPath) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    Elem network = root.addDict("network");
    network.addInt("run_in_bg", 1);
    network.addDict("inner").addString("deep", "yes");
    Elem list = root.addArray("a");
    list.addDict(nullptr).addInt("b", 1);

    EXPECT_EQ(root.getElemByPath("network.run_in_bg").getInt(0), 1);
    EXPECT_STREQ(root.getElemByPath("network.inner.deep").getString(nullptr), "yes");
    EXPECT_FALSE(root.getElemByPath("network.missing.deep"));
    EXPECT_FALSE(root.getElemByPath("a.b"));  // a is an array
    EXPECT_FALSE(root.getElemByPath("Network.run_in_bg"));
    // A part of 64 characters does not fit the name buffer together with its terminator, so the
    // lookup stops with an assertion. The exact match below also proves that the ordinary misses
    // above raise none.
    EXPECT_FALSE(root.getElemByPath((std::string(64, 'x') + ".y").c_str()));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"dotPos-parsePos < (sizeof(elemName)/sizeof(elemName[0]))"});

    EXPECT_FALSE(list.getElemByIndex(-1));
    EXPECT_FALSE(list.getElemByIndex(1));
    EXPECT_EQ(list.getElemByIndex(0).getType(), plist::tDict);
    EXPECT_EQ(list.getElemByIndex(0).getName(), nullptr);
    EXPECT_STREQ(root.getElemByIndex(1).getName(), "network");  // sorted: "a" < "network"
    root.clear();
}

// A dictionary places children by name, not by order of adding, and a second child of the same
// name takes the place of the first.
TEST_F(PlistTest, DictionaryKeepsNamesSortedAndReplaces) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    for (const char* name : {"m", "c", "x", "a", "q"}) root.addInt(name, 1);
    EXPECT_TRUE(root.addInt("c", 2));
    std::string order;
    for (int i = 0; i < root.getNumElems(); ++i) order += root.getElemByIndex(i).getName();
    EXPECT_EQ(order, "acmqx");
    EXPECT_EQ(root.getElem("c").getInt(0), 2);

    // From "acmqx" this takes out "m" and then index 0, which is "a", leaving "cqx".
    root.removeElem("m");
    root.removeElemAt(0);
    EXPECT_EQ(root.getNumElems(), 3);
    EXPECT_FALSE(root.getElem("a"));
    EXPECT_FALSE(root.addInt(nullptr, 1));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"v && v->getName()"});

    // An index given to a dictionary is ignored: the child goes in by name.
    logCapture.start();
    // With "b" and "z" added the order becomes "bcqxz", so they are found at 0 and 4 although 3
    // and 0 were asked for.
    auto* dict = static_cast<plist::Dict*>(root.get());
    dict->insert(plist::createElement(plist::tInt, "b", nullptr), 3);
    dict->set(plist::createElement(plist::tInt, "z", nullptr), 0);
    std::string log = logCapture.take();
    EXPECT_NE(log.find("!!!Trying to insert elem in DictElem at concrete index!"), std::string::npos);
    EXPECT_EQ(root.getElemByIndex(0).getName(), std::string("b"));
    EXPECT_EQ(root.getElemByIndex(4).getName(), std::string("z"));
    root.clear();
}

TEST_F(PlistTest, ArrayOperations) {
    auto* array = static_cast<plist::Array*>(plist::createElement(plist::tArray, nullptr, nullptr));
    auto intElem = [](int v) {
        auto* e = static_cast<plist::Int*>(plist::createElement(plist::tInt, nullptr, nullptr));
        e->setValue(v);
        return e;
    };
    for (int i = 0; i < 5; ++i) array->add(intElem(i));
    // Capacity grows ahead of the count: five children sit in eight slots.
    EXPECT_EQ(array->getCapacity(), 8u);
    array->insert(intElem(10), 0);
    // An index equal to the count is allowed and appends: there are six children here, so 6 is the
    // end. After it there are seven, and 8 would leave a gap.
    array->insert(intElem(11), 6);
    array->insert(intElem(12), 8);  // refused: past the end
    // Setting replaces the 0 at index 1 with 13, giving 10,13,1,2,3,4,11. Removing index 2 then
    // drops the 1.
    array->set(intElem(13), 1);
    array->removeAt(2);
    std::string values;
    for (uint32_t i = 0; i < array->getNumElems(); ++i)
        values += std::to_string(static_cast<plist::Int*>(array->getElem(i))->getValue()) + ",";
    EXPECT_EQ(values, "10,13,2,3,4,11,");
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"index <= getNumElems()"});

    // Growing from six to eight adds two empty slots that hold null.
    EXPECT_TRUE(array->resize(8));
    EXPECT_EQ(array->getElem(7), nullptr);
    // A null buffer makes the writer only count bytes: one for the type, four for the child count,
    // and five for each of six integers, 35 in all. Each null slot raises an assertion and adds
    // nothing.
    EXPECT_EQ(plist::writeElement(array, nullptr, true, 0), 0u + 1 + 4 + 6 * 5);
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"elem", "elem"}));
    EXPECT_TRUE(array->resize(2));
    array->removeAll();
    EXPECT_EQ(array->getNumElems(), 0u);
    // Removing from an empty array is silently ignored.
    array->removeAt(0);
    EXPECT_TRUE(asserts.take().empty());
    plist::releaseElement(array);
}

TEST_F(PlistTest, NameLimitsAndMemorySize) {
    EXPECT_EQ(plist::createElement(7, "x", nullptr), nullptr);
    // The longest name is 255 characters. With 256 the element is still created, but nameless: the
    // null name, rather than "", shows that the handle is valid.
    Elem named = plist::createElement(plist::tBool, std::string(256, 'n').c_str(), nullptr);
    EXPECT_EQ(named.getName(), nullptr);
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"type < (sizeof(createFuncs)/sizeof(createFuncs[0]))",
                                                       "(nameLen < 256)"}));
    named.clear();

    // The size counts what hangs below the root, with names rounded up to four bytes: "ab" takes 2
    // + 2 = 4, and "c" takes 1 + 2 = 3, rounded to 4. The total is 48.
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    root.addString("ab", "xyz");  // block 4 + 4 -> 8; name round4(2 + 2) = 4
    root.addArray("c");           // no block: 8; name 4
    // child block 8 + 2 * 8 = 24, children 8 + 8, names 4 + 4
    EXPECT_EQ(root.get()->getMemorySize(), 24u + 16u + 8u);
    root.clear();
}

TEST_F(PlistTest, DeepCopyAndSerializable) {
    auto* allocator = new plist::Allocator(1024);
    ASSERT_EQ(plist::Serializable::getAllocator(), nullptr);
    // This allocator is static state shared by all users of Serializable, so it must be set back
    // to null before the test drops its own reference.
    plist::Serializable::setAllocator(allocator);
    Elem root = plist::createElement(plist::tDict, nullptr, allocator);
    EXPECT_TRUE(plist::Serializable::addBool(root.get(), true, "ok"));
    EXPECT_TRUE(plist::Serializable::addString(root.get(), "abc", "s"));
    EXPECT_FALSE(plist::Serializable::addBool(nullptr, true, "lost"));
    plist::Serializable::setAllocator(nullptr);
    allocator->release();  // the tree keeps it alive
    Elem list = root.addArray("list");
    list.addFloat(nullptr, 2.5f);
    EXPECT_EQ(root.getElem("s").get()->getAllocator(), allocator);

    // The copy is made without the arena and under a new name, and it is a tree of its own that
    // has to be cleared separately.
    Elem copy = copyPlistElement(root.get(), "copy", nullptr);
    EXPECT_STREQ(copy.getName(), "copy");
    EXPECT_EQ(copy.getNumElems(), 3);
    EXPECT_TRUE(copy.getElem("ok").getBool(false));
    EXPECT_STREQ(copy.getElem("s").getString(nullptr), "abc");
    EXPECT_FLOAT_EQ(copy.getElemByPath("list").getElemByIndex(0).getFloat(0), 2.5f);
    EXPECT_EQ(copyPlistElement(nullptr, "x", nullptr), nullptr);
    copy.clear();
    root.clear();
    EXPECT_TRUE(asserts.take().empty());
}

// Four threads add to one list while also saving it, so a save may run between the additions of
// others. Exact contents are therefore checked only after the join.
TEST_F(PlistTest, ThreadsShareDocumentsUnderTheLock) {
    Elem root = plist::createElement(plist::tDict, nullptr, nullptr);
    Elem list = root.addArray("list");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The handle is captured by value, but every copy points at the same list, which is why 4
        // * 200 additions show up as 800 in the end.
        threads.emplace_back([list, t]() mutable {
            for (int i = 0; i < 200; ++i) {
                list.addInt(nullptr, t * 1000 + i);
                uint32_t length = 0;
                uint8_t* bytes = plist::saveToMemory(list.get(), (i & 1) != 0, &length);
                Elem copy = plist::loadFromMemory(bytes, length, nullptr);
                zev_free(bytes);
                // The thread has just added a child itself and nobody removes any, so a snapshot
                // is never empty, whatever the other threads do.
                EXPECT_GT(copy.getNumElems(), 0);
                copy.clear();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(list.getNumElems(), 800);
    root.clear();
}

}  // namespace
