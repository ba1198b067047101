/*
 * Brings up rendering, sound and the interface once per process, on a view without a display and a
 * loopback audio device, and clears away what scripts leave behind between inputs. The constructor
 * records in three flags how far it came, and the destructor uses them to choose which groups to
 * take down. For each input, mark takes a snapshot of the registered live objects before the
 * script runs, and drop afterwards ends the objects of four kinds that are not in it.
 */
#include "fuzz/support/screen_and_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/game/shaker.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/debug_draw.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/media/music/music.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "fuzz/support/fuzz_storage.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/effects/affector_buffer.h"

namespace fuzz_support {

namespace {

// The view and the interface's screen element both take this size, so that they agree.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;

// The client's fonts, by the names its scripts use.
const struct {
    const char* name;
    const char* path;
} kFonts[] = {{"default_add", "fonts/default.ttf"}, {"Bender", "fonts/Bender.otf"},
              {"Arial-BoldMT", "fonts/Arial-Bold.ttf"}};

// Pairs of attribute and value, closed by a zero: stereo float samples at 44100 Hz with HRTF off.
const ALCint kLoopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                      ALC_FREQUENCY, 44100, ALC_HRTF_SOFT, ALC_FALSE, 0};

ALCdevice* openLoopback() {
    // The function belongs to an OpenAL Soft extension, so it is looked up at run time; where it
    // is absent the lookup gives null and no device is opened.
    const auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

const sound_platform::Device kLoopback{openLoopback, kLoopbackAttributes};

bool copyData() {
    for (const char* folder : {"shaders", "fonts", "sounds", "media"}) {
        std::error_code error;
        std::filesystem::copy(std::filesystem::path(ZEV_FUZZ_SOURCE_DIR) / "data" / folder,
                              storage().pathOf(file::stData, folder),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                              error);
        if (error) return false;
    }
    return true;
}

// The modules in the client's start-up order over the game session's; their shutdown in the client's shutdown
// order at the exit (before the leak check).
class ScreenAndSound {
public:
    ScreenAndSound() {
        if (!copyData()) return;
        mView = std::make_unique<ZEVGLView>(host::HostFolders{}, kScreenWidth, kScreenHeight);
        if (mView->onInitGraphics() != raOpenGLES) return;
        mView->setFramebuffer();
        zev_freetype::init();
        for (const auto& font : kFonts) zev_freetype::loadFont(font.name, font.path, -1);
        if (!render::init(raOpenGLES)) return;
        // From here on the destructor has a renderer to shut down, whichever later step fails.
        mRenderer = true;
        // A framebuffer made again tells the renderer its size.
        mView->destroyFramebuffer();
        mView->setFramebuffer();
        debugDraw::init();
        app::testing::setActivity(true, false);
        // Set before SoundManager::init, so that the manager starts on the loopback device and not
        // on a real one.
        sound_platform::setDevice(&kLoopback);
        installAudioSession();
        mSound = SoundManager::init(0);
        if (!mSound) return;
        SoundLoader::init();
        music::init();
        GameSound::init();
        // Reads the sounds configuration, so the game session, which starts the config and plist
        // modules, has to be running already.
        const plist::Elem sounds(config::get(ctSounds));
        GameSound::loadAll(sounds.getElem("sounds"), sounds.getElem("groups"));
        resource_loader::init();
        page_manager::init();
        UIElement::init();
        UIElement::getScreen()->setSize(Vec2(float(kScreenWidth), float(kScreenHeight)));
        texture_cache::init();
        // A queue that already exists is kept. Both have to be there before GameSprite::init,
        // which is given the effects queue.
        for (const auto& [index, desc] : {std::pair{game_queues::kEffectsQueue, &game_queues::kEffectsQueueDesc},
                                          std::pair{game_queues::kParticlesQueue, &game_queues::kParticlesQueueDesc}})
            if (!vary::hasQueue(index)) vary::createQueue(index, *desc);
        GameSprite::init(game_queues::kEffectsQueue);
        affector_buffer::createAll();
        starbase_border::init();
        starbase_border::recreate();
        mStarted = true;
    }
    ~ScreenAndSound() {
        if (mStarted) {
            starbase_border::shutdown();
            // Queued work is dropped before the sprites and affector pools go, so that none of it
            // is left to run against them.
            vary::clearQueue(game_queues::kEffectsQueue);
            vary::clearQueue(game_queues::kParticlesQueue);
            GameSprite::shutdown();
            affector_buffer::destroyAll();
            page_manager::shutdown();
            UIElement::shutdown();
            resource_loader::shutdown();
            texture_cache::shutdown();
        }
        graveyard::sweep();
        // Once mSound is true the constructor has no early return left, so the loader, the music
        // and the game sounds were started as well.
        if (mSound) {
            GameSound::shutdown();
            music::shutdown();
            SoundLoader::shutdown();
            SoundManager::shutdown();
        }
        sound_platform::setDevice(nullptr);
        sound_platform::setAudioSession(nullptr);
        if (mRenderer) {
            debugDraw::shutdown();
            render::shutdown();
        }
        zev_freetype::shutdown();
        // The view goes after the renderer and the fonts, so its GL context is still there while
        // they shut down.
        mView.reset();
    }
    ScreenAndSound(const ScreenAndSound&) = delete;
    ScreenAndSound& operator=(const ScreenAndSound&) = delete;

    bool started() const { return mStarted; }

private:
    std::unique_ptr<ZEVGLView> mView;
    bool mRenderer = false;
    bool mSound = false;
    bool mStarted = false;
};

}  // namespace

bool startScreenAndSound() {
    // Statics are destroyed in the reverse order of their completion: started after the game
    // session, this one shuts down first, while the session's modules are still up.
    static const ScreenAndSound rig;
    return rig.started();
}

void MadeForScripts::mark() {
    // The set holds bare addresses for comparison and owns nothing; each call replaces the
    // previous snapshot.
    mStanding.clear();
    for (size_t i = 0; i < lifetime::liveCount(); ++i) mStanding.insert(lifetime::liveAt(i));
}

void MadeForScripts::drop() {
    // The border's fades and sprites end by its own hand before the queues and sprites go.
    starbase_border::shutdown();
    GameSound::removeAll();
    vary::clearQueue(game_queues::kEffectsQueue);
    vary::clearQueue(game_queues::kParticlesQueue);
    GameSpriteTemplate::removeAll();
    shaker::stop();
    // Elements first, which end their own sprites, then the scripts' references to materials and their atlas loads.
    // An end gives its slot to the last listing (read the slot again)
    // and may end listings already passed, whose slots then hold others: passes go on until one ends nothing.
    for (const char* kind : {"UI element", "sprite", "material held by scripts", "atlas loaded by scripts"}) {
        for (bool ended = true; ended;) {
            ended = false;
            for (size_t i = 0; i < lifetime::liveCount();) {
                const lifetime::Registered* object = lifetime::liveAt(i);
                // Kinds are matched by their text, so these names have to equal the registered
                // ones exactly. Objects from before the input are passed over.
                if (std::strcmp(lifetime::liveKindAt(i), kind) == 0 && !mStanding.count(object)) {
                    lifetime::endLiveAt(i);
                    // With A, B, C listed and only B new, ending B moves C into slot 1; the slot
                    // no longer holds B, so it is read again without advancing. If the same object
                    // is still there, the index moves on and the pass does not count it as ended,
                    // which keeps the loop from running forever.
                    if (lifetime::liveAt(i) != object) {
                        ended = true;
                        continue;
                    }
                }
                ++i;
            }
        }
    }
    // Swept after all four kinds are through, so that what they put in the graveyard is gone
    // before the border is made again.
    graveyard::sweep();
    // The switches a script may leave set.
    UIElement::setVisibleLock(false);
    starbase_border::setAlwaysVisible(false);
    // The border was shut down at the top, so it is started again before it is recreated. What it
    // makes now is standing when the next mark is taken.
    starbase_border::init();
    starbase_border::recreate();
}

}  // namespace fuzz_support
