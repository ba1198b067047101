#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace support {

// Records every assertion text raised while it lives: the once-per-run flag is reset after each report.
class AssertionCapture {
public:
    AssertionCapture() {
        expressions().clear();
        prerequisites::testing::resetAssertionReported();
        platform::setOnAssertionFaultCallback(&hook);
    }
    ~AssertionCapture() {
        platform::setOnAssertionFaultCallback(nullptr);
        prerequisites::testing::resetAssertionReported();
    }
    AssertionCapture(const AssertionCapture&) = delete;
    AssertionCapture& operator=(const AssertionCapture&) = delete;

    // The texts raised so far, oldest first; taking them clears the record.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(expressions());
        return taken;
    }

private:
    static std::vector<std::string>& expressions() {
        static std::vector<std::string> list;
        return list;
    }
    static void hook(const char*, int, const char* expression, const char*) {
        expressions().push_back(expression);
        prerequisites::testing::resetAssertionReported();
    }
};

// Fixture that records the assertions each test raises.
class AssertionTest : public ::testing::Test {
protected:
    using Texts = std::vector<std::string>;
    AssertionCapture asserts;
};

}  // namespace support
