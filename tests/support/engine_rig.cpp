/*
 * Brings the engine up to a named start-up step before a test and takes it down afterwards. SetUp
 * makes the storage roots first because startupParams points the engine at them, and TearDown
 * removes them only after the steps have stopped. mWholeEngine records that app::init did the
 * start, so that stopAfter can pair it with app::shutdown.
 */
#include "tests/support/engine_rig.h"

#include <cstring>

namespace support {

namespace {

bool isAll(const char* step) { return step && std::strcmp(step, kAllSteps) == 0; }

}  // namespace

void EngineRig::SetUp() {
    if (mOptions.storage) storage = std::make_unique<StorageRoots>(mOptions.storageFolders);
    ASSERT_TRUE(!mOptions.through || startThrough(mOptions.through)) << "no start-up step " << mOptions.through;
}

void EngineRig::TearDown() {
    logCapture.take();
    stopAfter(nullptr);
    storage.reset();
    EngineInitParams defaults;
    setDefaultInitParams(defaults);
    app::testing::setInitParams(defaults);
    for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
}

EngineInitParams EngineRig::startupParams() const {
    EngineInitParams params;
    setDefaultInitParams(params);
    if (storage) storage->applyTo(params);
    if (mOptions.params) mOptions.params(params);
    return params;
}

bool EngineRig::startThrough(const char* step) {
    const int32_t count = isAll(step) ? app::testing::initStepCount() : app::testing::initStepsThrough(step);
    if (count < 0) return false;
    const size_t earlier = asserts.count();
    // app::init needs a standing start. With steps already run, kAllSteps goes through initSteps
    // with the full count instead, and the parameters stay as they were.
    if (isAll(step) && app::testing::startedInitSteps() == 0) {
        app::init(startupParams());
        mWholeEngine = true;
    } else {
        if (app::testing::startedInitSteps() == 0) app::testing::setInitParams(startupParams());
        app::testing::initSteps(count);
    }
    // Takes only the assertions raised since the count above, so earlier ones stay in asserts and
    // still fail the test.
    for (std::string& text : asserts.takeFrom(earlier)) startupAsserts.push_back(std::move(text));
    return true;
}

void EngineRig::stopAfter(const char* step) {
    const int32_t count = step ? app::testing::initStepsThrough(step) : 0;
    if (count < 0) {
        ADD_FAILURE() << "no start-up step " << step;
        return;
    }
    if (mWholeEngine && count == 0) {
        app::shutdown();
        mWholeEngine = false;
    } else {
        app::testing::shutdownInitSteps(count);
    }
    if (count < app::testing::initStepsThrough("event::init")) events.detach();
}

}  // namespace support
