#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/log_capture.h"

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
    std::vector<std::string> take() { return takeFrom(0); }
    // How many texts the record holds.
    size_t count() const { return expressions().size(); }
    // Takes the texts raised after the first `first` of the record.
    std::vector<std::string> takeFrom(size_t first) {
        std::vector<std::string>& all = expressions();
        if (first >= all.size()) return {};
        std::vector<std::string> taken(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
        all.resize(first);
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

// Fixture that records the assertions each test raises and reads the log through the one log capture.
class AssertionTest : public ::testing::Test {
protected:
    using Texts = std::vector<std::string>;
    AssertionCapture asserts;
    LogCapture logCapture;
};

}  // namespace support
