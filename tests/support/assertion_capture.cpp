/*
 * Collects the texts of failed assertions while an AssertionCapture lives. The constructor makes
 * the object the active one and installs a static hook, which appends to that object's list;
 * contains then searches it for an exact match. The destructor removes the hook before it clears
 * the pointer.
 */
#include "support/assertion_capture.h"

#include <algorithm>

#include "core/platform.h"
#include "core/prerequisites.h"

namespace {
AssertionCapture* gActive = nullptr;
}

AssertionCapture::AssertionCapture() {
    gActive = this;
    prerequisites::testing::resetAssertionReported();
    platform::setOnAssertionFaultCallback(&AssertionCapture::_hook);
}

AssertionCapture::~AssertionCapture() {
    platform::setOnAssertionFaultCallback(nullptr);
    prerequisites::testing::resetAssertionReported();
    gActive = nullptr;
}

bool AssertionCapture::contains(const std::string& expression) const {
    return std::find(mExpressions.begin(), mExpressions.end(), expression) != mExpressions.end();
}

void AssertionCapture::_hook(const char*, int, const char* expression, const char*) {
    if (!gActive) return;
    // A null expression is kept as an empty text, so the report still counts.
    gActive->mExpressions.emplace_back(expression ? expression : "");
    prerequisites::testing::resetAssertionReported();
}
