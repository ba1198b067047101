/*
 * Gives property-list tests a fixture that turns trees into bytes and back, and a free function
 * that compares two trees node by node. The module runs only between SetUp and TearDown, so trees
 * have to be built, loaded and released inside the test body. A comparison stops at the first
 * difference and reports its path, so a failed round trip names the spot.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/assertion_capture.h"

// Starts the plist module for each test and checks at the end that every element went back to the pool.
class PlistTest : public support::AssertionTest {
protected:
    void SetUp() override { plist::init(); }
    void TearDown() override {
        // Shutdown comes before the recorded assertions are read, because a leak shows up as the
        // assertion text empty() raised while the module closes.
        plist::shutdown();
        for (const auto& e : asserts.take()) EXPECT_NE(e, "empty()") << "elements were leaked";
    }

    static std::string save(const plist::Element* root, bool binary) {
        uint32_t length = 0;
        uint8_t* bytes = plist::saveToMemory(root, binary, &length);
        // The length is passed along because binary output may contain zero bytes, which would cut
        // short a string built from the pointer alone. The copy has to be made before the buffer
        // is freed.
        std::string result(reinterpret_cast<char*>(bytes), length);
        zev_free(bytes);
        return result;
    }

    static plist::Element* load(const std::string& bytes, plist::Allocator* allocator = nullptr) {
        return plist::loadFromMemory(bytes.c_str(), static_cast<uint32_t>(bytes.size()), allocator);
    }
};

// Deep equality of two trees: types, names, values and children in order.
inline ::testing::AssertionResult treesEqual(const plist::Element* a, const plist::Element* b,
                                             const std::string& path = "root") {
    if (!a || !b) return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": null";
    if (a->getType() != b->getType()) return ::testing::AssertionFailure() << path << ": type";
    // An element without a name compares equal to one with an empty name.
    std::string nameA = a->getName() ? a->getName() : "", nameB = b->getName() ? b->getName() : "";
    if (nameA != nameB) return ::testing::AssertionFailure() << path << ": name " << nameA << " vs " << nameB;
    switch (a->getType()) {
        case plist::tBool:
            if (static_cast<const plist::Bool*>(a)->getValue() != static_cast<const plist::Bool*>(b)->getValue())
                return ::testing::AssertionFailure() << path << ": bool";
            break;
        case plist::tInt:
            if (static_cast<const plist::Int*>(a)->getValue() != static_cast<const plist::Int*>(b)->getValue())
                return ::testing::AssertionFailure() << path << ": int";
            break;
        case plist::tFloat:
            // There is no tolerance, and a NaN would differ even from itself.
            if (static_cast<const plist::Float*>(a)->getValue() != static_cast<const plist::Float*>(b)->getValue())
                return ::testing::AssertionFailure() << path << ": float";
            break;
        case plist::tData:
        // Strings are read through Data as size plus raw bytes. Comparing the sizes first keeps
        // memcmp inside both buffers.
        case plist::tString: {
            auto* da = static_cast<const plist::Data*>(a);
            auto* db = static_cast<const plist::Data*>(b);
            if (da->getSize() != db->getSize() ||
                (da->getSize() && std::memcmp(da->getData(), db->getData(), da->getSize()) != 0))
                return ::testing::AssertionFailure() << path << ": bytes";
            break;
        }
        // Each type without its own case is cast to Array, so a new scalar type needs a case
        // above. Children are matched by position, and root/2/0 means the first child of the third
        // child.
        default: {
            auto* aa = static_cast<const plist::Array*>(a);
            auto* ab = static_cast<const plist::Array*>(b);
            if (aa->getNumElems() != ab->getNumElems()) return ::testing::AssertionFailure() << path << ": count";
            for (uint32_t i = 0; i < aa->getNumElems(); ++i) {
                auto r = treesEqual(aa->getElem(i), ab->getElem(i), path + "/" + std::to_string(i));
                if (!r) return r;
            }
        }
    }
    return ::testing::AssertionSuccess();
}
