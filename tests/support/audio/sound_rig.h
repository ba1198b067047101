#pragma once

// The sound subsystem over a loopback device: update queue 0, the event bus, temporary storage roots (sound files
// go under the data root), the sound loaders and the sound manager, made active as the shell does with event 1.

#include <gtest/gtest.h>

#include <any>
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
#include "tests/support/engine_rig.h"

namespace support {

class SoundRig : public EngineRig {
protected:
    SoundRig() : EngineRig({.through = "plist::init", .storage = true}) {}

    void SetUp() override {
        EngineRig::SetUp();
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
        EngineRig::TearDown();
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
        storage->writeFile(file::stData, path, bytes);
    }
    std::filesystem::path dataPath(const std::string& path) const { return storage->pathOf(file::stData, path); }

    // Has the recorder keep the data pointers the event is posted with; posted gives them, oldest first.
    void recordPointers(unsigned char number) {
        events.listen(number, [](unsigned char, void* data) { return std::any(data); });
    }
    std::vector<void*> posted(unsigned char number) const { return events.dataOf<void*>(number); }

    std::unique_ptr<AudioLoopback> mLoopback;
};

}  // namespace support
