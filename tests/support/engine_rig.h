#pragma once

// The engine test rig: the fixture of every test that needs engine modules running.
//
// It starts the first steps of the engine's own ordered start-up list (the one app::init runs; the names are
// those of app::testing::initStepName) and shuts down exactly those steps, in the engine's shutdown order.
// No test writes a start-up of its own.
//
//   class ChestTest : public support::EngineRig {
//   protected:
//       ChestTest() : EngineRig({.through = "GSProtocol::init", .storage = true}) {}
//   };
//
//   TEST_F(ChestTest, OpensFromTheServerAnswer) {
//       events.listen({EVENT_CHEST_OPENED}, [](unsigned char, void* data) { return std::any(*(Chest*)data); });
//       logCapture.start();
//       ... the action ...
//       ASSERT_TRUE(pumpUntilSeen(EVENT_CHEST_OPENED));
//       EXPECT_EQ(events.dataOf<Chest>(EVENT_CHEST_OPENED)[0].gold, 10);
//       EXPECT_THAT(logCapture.take(), HasSubstr("Chest opened"));
//   }
//
// Options:
//   through   the last start-up step to run; nullptr runs none, kAllSteps runs app::init itself (the whole engine,
//             with the platform announcements and the account's authentication).
//   storage   fresh temporary storage roots (data, documents, persistent storage, cache, local) for the start-up
//             parameters; storageFolders are made under the same root. The storage member reads and writes them.
//   params    more start-up parameters, set before the first step runs.
//
// Members:
//   events     the one event recorder: numbers in delivery order, copies of the data it is told to copy.
//   logCapture the one log capture: logCapture.start(), then logCapture.take() gives the text;
//              support::logOf(action) for a single action.
//   asserts    the assertions raised; every assertion left untaken at the end fails the test. Those raised by
//              the start-up steps go to startupAsserts instead.
//
// startThrough(step) / stopAfter(step) move the engine further or back along the list during a test, e.g. to
// listen before a module starts or to start a module a second time. frame() and pumpUntil() run application
// frames; every wait is bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/engine_storage.h"
#include "tests/support/event_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump.h"

namespace support {

// The through option that starts the whole engine with app::init.
inline constexpr const char* kAllSteps = "*";

struct EngineRigOptions {
    const char* through = nullptr;
    bool storage = false;
    std::vector<std::string> storageFolders{};
    std::function<void(EngineInitParams&)> params{};
};

class EngineRig : public AssertionTest {
protected:
    explicit EngineRig(EngineRigOptions options = {}) : mOptions(std::move(options)) {}

    void SetUp() override;
    void TearDown() override;

    // Runs the start-up steps after those already run, through the named one (kAllSteps: app::init); false for a
    // name the list does not hold.
    bool startThrough(const char* step);
    // Shuts down the steps after the named one (nullptr: every step that ran), in shutdown order.
    void stopAfter(const char* step);
    // The start-up parameters the next start-up uses.
    EngineInitParams startupParams() const;

    // One application frame (queue 0's minimum step is 0.01 s).
    static void frame() { app::update(0.02f); }
    // Application frames until done answers true; false when the limit passes first.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
        return support::pumpUntil(done, limit, &app::update);
    }
    static void pumpFor(std::chrono::milliseconds time) { support::pumpFor(time, &app::update); }
    bool pumpUntilSeen(unsigned char event, size_t times = 1, std::chrono::milliseconds limit = kWaitLimit) const {
        return events.pumpUntilSeen(event, times, limit, &app::update);
    }

    EventRecorder events;
    std::unique_ptr<StorageRoots> storage;
    // The assertions the start-up steps raised (a test machine has no renderer, for one); not failures.
    Texts startupAsserts;

private:
    EngineRigOptions mOptions;
    bool mWholeEngine = false;
};

// Storage roots with the modules that read and cache documents (files, events, tasks, property lists).
class EngineStorageTest : public EngineRig {
protected:
    explicit EngineStorageTest(std::vector<std::string> storageFolders = {})
        : EngineRig({.through = "plist::init", .storage = true, .storageFolders = std::move(storageFolders)}) {}

    std::filesystem::path pathOf(file::StorageType where, const std::string& path) const {
        return storage->pathOf(where, path);
    }
    void writeFile(file::StorageType where, const std::string& path, const std::string& bytes) const {
        storage->writeFile(where, path, bytes);
    }
    std::string readFile(file::StorageType where, const std::string& path) const {
        return storage->readFile(where, path);
    }
    bool fileExists(file::StorageType where, const std::string& path) const {
        return storage->fileExists(where, path);
    }
};

}  // namespace support
