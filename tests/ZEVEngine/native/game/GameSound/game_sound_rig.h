#pragma once

// Game sounds over the loopback sound rig: templates and groups loaded from a "sounds" document written by the
// test, sound files from the sox fixtures, the camera the listener follows set by the test.

#include <string>

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/media/sound/SoundListener.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

class GameSoundRig : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        writeData("sounds/short.wav", support::makeWav(1, 1, 44100, 16, 2,
                                                       support::int16Bytes(support::testSignal(4410, 1, 44100))));
        writeData("sounds/long.wav", support::fixtureBytes("pcm16_mono.wav"));
        writeData("sounds/boom.wav", support::fixtureBytes("ima_mono.wav"));
        gCamera = Vec2(0.0f, 0.0f);
        sound_listener::setCameraSource([] { return gCamera; });
        GameSound::init();
    }
    void TearDown() override {
        GameSound::shutdown();
        GameSound::unmute();
        GameSoundGroup::setDistanceScale(1.0f);
        sound_listener::setCameraSource(nullptr);
        GameSoundGroup::update(0.0f);
        SoundRig::TearDown();
    }

    // Loads the "sounds" and "groups" dicts given as XML property-list text.
    bool load(const std::string& sounds, const std::string& groups) {
        const std::string text = support::xmlPlist("<dict><key>sounds</key><dict>" + sounds +
                                                   "</dict><key>groups</key><dict>" + groups + "</dict></dict>");
        plist::Element* root = plist::loadFromMemory(text.data(), uint32_t(text.size()), nullptr);
        EXPECT_NE(root, nullptr) << text;
        const plist::Elem doc(root);
        const bool loaded = GameSound::loadAll(doc.getElem("sounds"), doc.getElem("groups"));
        plist::releaseElement(root);
        return loaded;
    }

    // Frames of queue 0 covering `seconds`, rendering the device alongside.
    void run(float seconds) {
        const int frames = int(seconds / 0.05f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            mLoopback->render(support::AudioLoopback::kRate / 20);
            frame(0.05f);
        }
    }

    static inline Vec2 gCamera{0.0f, 0.0f};
};

// A template entry: <key>name</key><dict>...</dict>.
inline std::string entry(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}
inline std::string str(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
}
inline std::string num(const std::string& key, int value) {
    return "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>";
}
inline std::string list(const std::string& key, std::initializer_list<std::string> values) {
    std::string out = "<key>" + key + "</key><array>";
    for (const std::string& v : values) out += "<string>" + v + "</string>";
    return out + "</array>";
}
