#pragma once

// The sound subsystem over a loopback device: update queue 0, the event bus, temporary storage roots (sound files
// go under the data root), the sound loaders and the sound manager, made active as the shell does with event 1.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "tests/support/audio/loopback.h"
#include "tests/support/engine_storage.h"

namespace support {

// Records the data pointers an event was posted with.
class EventRecorder : public event::Listener {
public:
    explicit EventRecorder(unsigned char number) : mNumber(number) { event::subscribe(number, this); }
    ~EventRecorder() { event::unsubscribe(mNumber, this); }
    void onEvent(unsigned char, void* data) override { posted.push_back(data); }
    std::vector<void*> posted;

private:
    unsigned char mNumber;
};

class SoundRig : public AssertionTest {
protected:
    void SetUp() override {
        vary::init();
        vary::createQueue(app::kAppQueue, app::kAppQueueDesc);
        event::init();
        plist::init();
        mStorage = std::make_unique<StorageRoots>();
        app::testing::setActivity(true, false);
        mLoopback = std::make_unique<AudioLoopback>();
        if (startManager()) {
            SoundManager::init(0);
            SoundLoader::init();
        }
    }
    void TearDown() override {
        if (SoundManager::get()) {
            SoundLoader::shutdown();
            SoundManager::shutdown();
        }
        mLoopback.reset();
        app::testing::setActivity(true, false);
        mStorage.reset();
        plist::shutdown();
        event::shutdown();
        vary::shutdown();
    }
    // Fixtures that start the manager themselves answer false.
    virtual bool startManager() { return true; }

    static void activate() { event::fire(EVENT_APP_ACTIVATE, nullptr); }
    static void deactivate() { event::fire(EVENT_APP_DEACTIVATE, nullptr); }
    static SoundManager& manager() { return *SoundManager::get(); }
    // One frame of queue 0.
    static void frame(float seconds = 0.05f) { vary::update(seconds); }
    // Renders frames in slices with a frame of queue 0 after each, as a running client would.
    std::vector<float> play(uint32_t frames, uint32_t slice = 1024) {
        std::vector<float> out;
        for (uint32_t done = 0; done < frames; done += slice) {
            const std::vector<float> part = mLoopback->render(std::min(slice, frames - done));
            out.insert(out.end(), part.begin(), part.end());
            frame(float(part.size() / AudioLoopback::kChannels) / AudioLoopback::kRate);
        }
        return out;
    }

    void writeData(const std::string& path, const std::string& bytes) const {
        mStorage->writeFile(file::stData, path, bytes);
    }
    std::filesystem::path dataPath(const std::string& path) const { return mStorage->pathOf(file::stData, path); }

    std::unique_ptr<StorageRoots> mStorage;
    std::unique_ptr<AudioLoopback> mLoopback;
};

}  // namespace support
