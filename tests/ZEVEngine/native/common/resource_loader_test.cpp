// The resource loader over real parts: atlases and materials on the OpenGL ES rig (the worker on the view's
// loading context), sounds on the loopback sound device, frames stepped by the test, the worker held between
// resources by the test gate so that every intermediate report is seen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

namespace rl = resource_loader;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A counted object standing for a model or an animation; loads and ends are written to the journal in order.
struct FakeModel : RefCount {
    // Counts objects not yet destroyed. TearDown expects 0 after the loader's shutdown, so one
    // reference the loader failed to release fails the test.
    static inline int sAlive = 0;
    // Shared by all tests and not cleared by the fixture; a test that reads it has to clear it
    // first.
    static inline std::vector<std::string> sJournal;
    explicit FakeModel(std::string name) : mName(std::move(name)) {
        ++sAlive;
        sJournal.push_back("load " + mName);
    }
    ~FakeModel() override {
        --sAlive;
        sJournal.push_back("end " + mName);
    }
    std::string mName;
};

// Serves as both the model and the animation loader. The name "missing" gives null, which stands
// for a failed load; the second argument is ignored.
RefCount* loadFakeModel(const char* name, const char*) {
    return std::string(name) == "missing" ? nullptr : new FakeModel(name);
}

class ResourceLoaderTest : public support::SoundRig {
protected:
    // The view and its hooks come before the loader, because the worker takes its loading context
    // from that view. The files are written before any test can wish for them.
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        gl = std::make_unique<support::GlRig>(16, 16);
        ASSERT_TRUE(gl->ok());
        host::installViewHooks();  // the worker's loading context comes from the rig's view
        // An opaque green 8x8 picture. The plist below gives it one frame, "green", covering the
        // full 8x8 area, and that frame's name is what tests later look up as a material.
        writeData("ui/atlas.png", texture_files::png(8, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                                                     texture_files::solid(8, 8, {0, 255, 0, 255})));
        writeData("ui/atlas.plist",
                  support::xmlPlist("<dict><key>frames</key><dict><key>green</key><dict><key>x</key><integer>0"
                                    "</integer><key>y</key><integer>0</integer><key>width</key><integer>8</integer>"
                                    "<key>height</key><integer>8</integer></dict></dict><key>texture</key><dict>"
                                    "<key>width</key><integer>8</integer><key>height</key><integer>8</integer>"
                                    "</dict></dict>"));
        writeData("ui/red.png", texture_files::png(4, 4, PNG_COLOR_TYPE_RGB_ALPHA,
                                                   texture_files::solid(4, 4, {255, 0, 0, 255})));
        writeData("sounds/click.wav", wav());
        rl::init();
        rl::setModelLoaders(&loadFakeModel, &loadFakeModel);
        // The percentage is copied out while the event is being handled, so the list does not
        // depend on the sender's variable living on.
        events.listen({EVENT_RESOURCES_LOADING_PROGRESS},
                      [](unsigned char, void* data) { return std::any(*static_cast<int32_t*>(data)); });
        // The flag arrives as one byte and is widened to int, the type finished() asks for. It is
        // 0 for a pass that ran to its end and 1 for a cancelled one.
        events.listen({EVENT_RESOURCES_LOADING_FINISHED},
                      [](unsigned char, void* data) { return std::any(int(*static_cast<uint8_t*>(data))); });
    }
    void TearDown() override {
        // The gate opens before the shutdown, so a worker still held between resources can move on
        // and end.
        rl::testing::setGated(false);
        rl::shutdown();
        // Checked after the loader's shutdown, when the references it held must be gone.
        EXPECT_EQ(FakeModel::sAlive, 0);
        platform::resetCallbacks();
        SoundLoader::shutdown();  // before the GL rig ends the event bus
        SoundManager::shutdown();
        gl.reset();
        SoundRig::TearDown();
    }

    // One channel of 16-bit PCM at 44100 Hz, so a frame is 2 bytes, the value given as the block
    // size.
    static std::string wav() {
        return support::makeWav(1, 1, 44100, 16, 2, support::int16Bytes(support::testSignal(441, 1, 44100)));
    }
    std::vector<int32_t> progress() const { return events.dataOf<int32_t>(EVENT_RESOURCES_LOADING_PROGRESS); }
    std::vector<int> finished() const { return events.dataOf<int>(EVENT_RESOURCES_LOADING_FINISHED); }
    // Satisfied by any finish recorded so far. A test running a second pass must clear the events
    // first, or this returns at once with the old result.
    bool pumpUntilFinished() {
        return pumpUntil([this] { return events.count(EVENT_RESOURCES_LOADING_FINISHED) > 0; });
    }
    // Looks at the latest report only. A percentage already overtaken is not found again, so
    // intermediate values can be awaited reliably only while the gate holds the worker.
    bool pumpUntilProgress(int32_t percent) {
        return pumpUntil([this, percent] { return !progress().empty() && progress().back() == percent; });
    }
    // A resource is identified by type, name, directory and storage together. One that was never
    // registered answers rsNumStates rather than rsUnloaded.
    static rl::ResourceState atlasState() { return rl::getResourceState(rl::rtAtlas, "atlas", "ui", file::stData); }
    static rl::ResourceState soundState() {
        return rl::getResourceState(rl::rtSound, "click.wav", "sounds", file::stData);
    }
    // Records the wishes only; nothing is loaded until a pass is started.
    static void wantAtlasAndSound() {
        rl::wantLoaded(rl::rtAtlas, "atlas", "ui", file::stData);
        rl::wantLoaded(rl::rtSound, "click.wav", "sounds", file::stData);
    }

    std::unique_ptr<support::GlRig> gl;
};

TEST_F(ResourceLoaderTest, PassReportsEachStepOfTheWeightThenItsEnd) {
    wantAtlasAndSound();
    // Closed before the start, so the worker cannot get past the first resource before the test
    // has seen the 0 report.
    rl::testing::setGated(true);
    ASSERT_TRUE(rl::processResourcesAsync());
    EXPECT_TRUE(rl::isProcessingAsync());
    frame();
    EXPECT_THAT(progress(), ElementsAre(0));
    rl::testing::allow(1);  // the atlas (weight 2 of 3)
    // The atlas weighs 2 and the sound 1, so after the atlas the share is 2 * 100 / 3 = 66 in
    // whole numbers.
    ASSERT_TRUE(pumpUntilProgress(66));
    EXPECT_EQ(atlasState(), rl::rsLoaded);
    // The worker is held at the gate again, so the sound cannot have been loaded yet.
    EXPECT_EQ(soundState(), rl::rsUnloaded);
    rl::testing::allow(2);  // the sound, then the end
    ASSERT_TRUE(pumpUntilFinished());
    EXPECT_THAT(progress(), ElementsAre(0, 66, 100));
    EXPECT_THAT(finished(), ElementsAre(0));
    EXPECT_FALSE(rl::isProcessingAsync());
    EXPECT_NE(Material::get("green"), nullptr);
    EXPECT_NE(manager().findBuffer("click.wav"), nullptr);
}

TEST_F(ResourceLoaderTest, PassEndsAsItShould) {
    struct Case {
        const char* name;
        bool wishes;
        bool cancel;
        std::vector<int> finished;
        rl::ResourceState atlas;
    };
    // The order of the cases matters. The first expects the atlas to be unknown to the registry,
    // which holds only until the second case has wished for it.
    const Case cases[] = {
        {"nothing to do", false, false, {0}, rl::rsNumStates},
        {"cancelled before the first resource", true, true, {1}, rl::rsUnloaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        if (c.wishes) wantAtlasAndSound();
        rl::testing::setGated(true);
        rl::processResourcesAsync();
        // The worker is still held before its first resource, so the cancel comes before any work
        // and the atlas stays unloaded.
        if (c.cancel) EXPECT_TRUE(rl::cancelAsyncProcess());
        rl::testing::allow(1);
        ASSERT_TRUE(pumpUntilFinished());
        EXPECT_EQ(finished(), c.finished);
        EXPECT_EQ(atlasState(), c.atlas);
        // With the pass over there is nothing left to cancel.
        EXPECT_FALSE(rl::cancelAsyncProcess());
    }
}

TEST_F(ResourceLoaderTest, SecondStartOnlyLogsAndWishesMeanwhileAreLoadedBeforeTheEnd) {
    rl::wantLoaded(rl::rtAtlas, "atlas", "ui", file::stData);
    rl::testing::setGated(true);
    ASSERT_TRUE(rl::processResourcesAsync());
    // The closed gate keeps the running pass from ending before this wish is made, so the sound
    // must be picked up by that same pass.
    rl::wantLoaded(rl::rtSound, "click.wav", "sounds", file::stData);
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(rl::processResourcesAsync()); }),
                HasSubstr("already processing resources asynchronously"));
    // Far more permits than there are steps, so the gate no longer holds the worker anywhere.
    rl::testing::allow(100);
    ASSERT_TRUE(pumpUntilFinished());
    EXPECT_THAT(finished(), ElementsAre(0));
    EXPECT_EQ(progress().back(), 100);
    EXPECT_EQ(atlasState(), rl::rsLoaded);
    EXPECT_EQ(soundState(), rl::rsLoaded);
}

TEST_F(ResourceLoaderTest, UnloadsGoFirstAndReleaseWhatTheLoaderHeld) {
    ASSERT_TRUE(rl::loadInstantly(rl::rtMaterial, "red.png", "ui", file::stData));
    ASSERT_TRUE(rl::loadInstantly(rl::rtModel, "ship", "models", file::stData));
    ASSERT_TRUE(rl::loadInstantly(rl::rtAnimation, "ship_idle", "models", file::stData));
    // The model and the animation each gave one object.
    EXPECT_EQ(FakeModel::sAlive, 2);
    Material* red = Material::get("red.png");
    ASSERT_NE(red, nullptr);
    // Looking the material up adds no reference: the single one belongs to the loader. The unload
    // below therefore destroys the material, and this pointer must not be used after it.
    EXPECT_EQ(red->getRefCount(), 1);

    logCapture.start();
    // The load is wished first on purpose; the unloads after it are still to be carried out before
    // it.
    rl::wantLoaded(rl::rtSound, "click.wav", "sounds", file::stData);
    rl::wantUnloaded(rl::rtMaterial, "red.png", "ui", file::stData);
    rl::wantUnloaded(rl::rtModel, "ship", "models", file::stData);
    rl::wantUnloaded(rl::rtAnimation, "ship_idle", "models", file::stData);
    rl::processResourcesBlocking();
    EXPECT_EQ(Material::get("red.png"), nullptr);
    EXPECT_EQ(FakeModel::sAlive, 0);
    EXPECT_EQ(soundState(), rl::rsLoaded);
    EXPECT_EQ(rl::getResourceState(rl::rtModel, "ship", "models", file::stData), rl::rsUnloaded);
    // Unloading and loading without errors writes nothing to the log.
    EXPECT_EQ(logCapture.take(), "");

    // A load wished before an unload of a later record still comes after it.
    FakeModel::sJournal.clear();
    rl::wantLoaded(rl::rtModel, "ship", "models", file::stData);
    rl::loadInstantly(rl::rtAnimation, "ship_idle", "models", file::stData);
    rl::wantUnloaded(rl::rtAnimation, "ship_idle", "models", file::stData);
    rl::processResourcesBlocking();
    // ship was registered before ship_idle and its load was wished first, yet the animation's
    // unload precedes it. The first entry comes from loadInstantly, which runs at once, outside
    // the blocking pass.
    EXPECT_THAT(FakeModel::sJournal, ElementsAre("load ship_idle", "end ship_idle", "load ship"));
}

TEST_F(ResourceLoaderTest, FailureOnTheWorkerIsTriedOnceMoreOnTheMainThread) {
    // No such file exists yet, so the worker's try has to fail.
    rl::wantLoaded(rl::rtSound, "late.wav", "sounds", file::stData);
    rl::wantLoaded(rl::rtSound, "click.wav", "sounds", file::stData);
    rl::testing::setGated(true);
    logCapture.start();
    ASSERT_TRUE(rl::processResourcesAsync());
    rl::testing::allow(2);  // late.wav fails, then click.wav loads
    // click.wav comes after late.wav, so once it is loaded the failed first try is certainly over,
    // and the file can be written without the worker finding it early.
    ASSERT_TRUE(pumpUntil([] { return soundState() == rl::rsLoaded; }));
    EXPECT_EQ(rl::getResourceState(rl::rtSound, "late.wav", "sounds", file::stData), rl::rsUnloaded);
    writeData("sounds/late.wav", wav());  // there for the second try
    // Lets the worker reach its end, after which the failed resource gets its second try.
    rl::testing::allow(1);
    ASSERT_TRUE(pumpUntilFinished());
    // The failure does not show in the result: the flag is 0, as for a pass without errors.
    EXPECT_THAT(finished(), ElementsAre(0));
    EXPECT_EQ(rl::getResourceState(rl::rtSound, "late.wav", "sounds", file::stData), rl::rsLoaded);
    EXPECT_THAT(logCapture.take(), HasSubstr("resource 'late.wav' on dir 'sounds' has processing error!"));
}

// The failure's handlers run scripts, which live on the main thread only.
TEST_F(ResourceLoaderTest, AnAtlasFailureOnTheWorkerIsReportedOnTheMainThread) {
    // The thread is asked for inside the handler, so the answer is the thread that delivers the
    // event, not the one that checks it later.
    events.listen({EVENT_ATLAS_LOAD_FAILED}, [](unsigned char, void* data) {
        const auto& failure = *static_cast<const AtlasLoadFailedEvent*>(data);
        return std::any(std::string(failure.text.c_str()) + (task::isMainThread() ? " on the main thread" : " elsewhere"));
    });
    rl::wantLoaded(rl::rtAtlas, "missing", "ui", file::stData);
    logCapture.start();
    ASSERT_TRUE(rl::processResourcesAsync());
    ASSERT_TRUE(pumpUntilFinished());
    logCapture.take();
    const std::vector<std::string> failures = events.dataOf<std::string>(EVENT_ATLAS_LOAD_FAILED);
    // Each also matches an empty list, so the check below would pass without a single report if
    // this line were missing.
    EXPECT_FALSE(failures.empty());
    EXPECT_THAT(failures, ::testing::Each(std::string("missing on the main thread")));
}

TEST_F(ResourceLoaderTest, AFileTheDecoderRefusesNamesItsReasonInTheProcessingErrorLine) {
    // The header claims 3 bits per sample, a size the decoder refuses, and the log line must
    // repeat that number.
    writeData("sounds/odd.wav", support::makeWav(1, 1, 8000, 3, 1, std::string(300, '\x11')));
    logCapture.start();
    rl::loadInstantly(rl::rtSound, "odd.wav", "sounds", file::stData);
    EXPECT_EQ(rl::getResourceState(rl::rtSound, "odd.wav", "sounds", file::stData), rl::rsUnloaded);
    EXPECT_THAT(logCapture.take(), HasSubstr("resource 'odd.wav' on dir 'sounds' has processing error! WAV refused "
                                             "(File has invalid format): PCM with 3 bits per sample (8 or 16 are "
                                             "played)"));
}

TEST_F(ResourceLoaderTest, ResourcesThatCannotBeProcessedOrRegistered) {
    struct Case {
        const char* name;
        // Type and storage are kept as plain integers so that the table can hold values outside
        // the enumerations; they are cast just before use.
        int type;
        const char* resource;
        int storage;
        const char* assertion;  // "" when the resource is registered and fails to load
        rl::ResourceState state;
    };
    // The expected state tells the cases apart. Type 4 and the failing model pass the argument
    // checks and get a record, so they read rsUnloaded; the other three are turned away before
    // registration and read rsNumStates.
    const Case cases[] = {
        {"type 4", 4, "four", file::stData, "", rl::rsUnloaded},
        {"model that fails", rl::rtModel, "missing", file::stData, "", rl::rsUnloaded},
        {"type 7", 7, "seven", file::stData, "resType >= 0 && resType < numResourceTypes", rl::rsNumStates},
        {"null name", rl::rtSound, nullptr, file::stData, "name != nullptr", rl::rsNumStates},
        {"storage 7", rl::rtSound, "click.wav", 7, "storage >= 0 && storage < file::numStorageTypes",
         rl::rsNumStates},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto type = static_cast<rl::ResourceType>(c.type);
        const auto storage = static_cast<file::StorageType>(c.storage);
        logCapture.start();
        EXPECT_FALSE(rl::loadInstantly(type, c.resource, "", storage));
        EXPECT_EQ(rl::getResourceState(type, c.resource, "", storage), c.state);
        if (*c.assertion) {
            // Exactly one assert is expected for both calls above: the load raises it, and asking
            // for the state with the same bad arguments adds none.
            EXPECT_THAT(asserts.take(), ElementsAre(HasSubstr(c.assertion)));
        }
    }
    logCapture.take();
}

TEST_F(ResourceLoaderTest, RegistryHoldsOneThousandTwentyFourResources) {
    // Wishing an unload is enough to create a record and needs no file. The names run from s0 to
    // s1023, which fills all 1024 places.
    for (uint32_t i = 0; i < rl::kMaxResources; ++i)
        rl::wantUnloaded(rl::rtSound, ("s" + std::to_string(i)).c_str(), "", file::stData);
    EXPECT_EQ(rl::getResourceState(rl::rtSound, "s1023", "", file::stData), rl::rsUnloaded);
    EXPECT_TRUE(asserts.take().empty());
    // The 1025th resource is refused with an assert and leaves no record behind.
    rl::wantLoaded(rl::rtSound, "one too many", "", file::stData);
    EXPECT_THAT(asserts.take(), ElementsAre(HasSubstr("gResources.canAdd()")));
    EXPECT_EQ(rl::getResourceState(rl::rtSound, "one too many", "", file::stData), rl::rsNumStates);
}

// On Linux /proc/self/task has one directory per thread of the process, named by the thread's id.
std::set<std::string> threadIds() {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(entry.path().filename());
    return ids;
}

// The scheduler state of a thread of this process ('R' running or runnable, 'S' asleep, ...).
char threadState(const std::string& id) {
    std::ifstream in("/proc/self/task/" + id + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line reads "id (name) state ...", and the name may itself hold spaces or brackets, so
    // the last ')' is the one that closes it. In "12 (a) b) S 1" the state is two characters after
    // the second ')'.
    const size_t close = stat.rfind(')');
    // A thread that has ended leaves nothing to read; the empty text has no ')' and gives '?'.
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

TEST_F(ResourceLoaderTest, BackgroundedPassWaitsWithoutProcessorForTheForeground) {
    wantAtlasAndSound();
    app::onEnterBackground();
    // Taken before the start, so the worker is found as the one thread id that is new afterwards.
    const std::set<std::string> before = threadIds();
    ASSERT_TRUE(rl::processResourcesAsync());
    std::vector<std::string> started;
    for (const std::string& id : threadIds())
        if (!before.count(id)) started.push_back(id);
    ASSERT_EQ(started.size(), 1u);
    // Once it has its graphics context, a waiting worker sleeps; one that asked again and again would be seen
    // runnable in most samples.
    int asleepInARow = 0;
    // Wants 25 sleeping samples in a row, at least 50 ms, and gives up after 1000 samples. One
    // sample in another state starts the count again, so the worker's busy start-up does not spoil
    // the result.
    for (int i = 0; i < 1000 && asleepInARow < 25; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        asleepInARow = threadState(started[0]) == 'S' ? asleepInARow + 1 : 0;
    }
    EXPECT_EQ(asleepInARow, 25);
    frame();
    // A stepped frame must not load anything either while the application is in the background.
    EXPECT_EQ(atlasState(), rl::rsUnloaded);
    app::onResumeForeground();
    ASSERT_TRUE(pumpUntilFinished());
    EXPECT_THAT(finished(), ElementsAre(0));
    EXPECT_EQ(soundState(), rl::rsLoaded);

    // A cancel also ends the wait.
    events.clear();
    // The sound is loaded by now, so an unload is wished. Since the cancel comes before the
    // foreground returns, the sound must still be loaded at the end.
    rl::wantUnloaded(rl::rtSound, "click.wav", "sounds", file::stData);
    app::onEnterBackground();
    ASSERT_TRUE(rl::processResourcesAsync());
    EXPECT_TRUE(rl::cancelAsyncProcess());
    ASSERT_TRUE(pumpUntilFinished());
    EXPECT_THAT(finished(), ElementsAre(1));
    EXPECT_EQ(soundState(), rl::rsLoaded);
    // Returns to the foreground so that what runs after this test does not start backgrounded.
    app::onResumeForeground();
}

TEST_F(ResourceLoaderTest, MainThreadNeverWaitsForAResourceTheWorkerHolds) {
    rl::wantLoaded(rl::rtAtlas, "atlas", "ui", file::stData);
    rl::testing::setGated(true);
    logCapture.start();
    ASSERT_TRUE(rl::processResourcesAsync());
    // From here the worker and the main thread may both be after the same atlas, in an order the
    // test does not control.
    rl::testing::allow(1);
    // Whether or not the worker holds the atlas now, neither call blocks and both leave it loaded in the end.
    rl::loadInstantly(rl::rtAtlas, "atlas", "ui", file::stData);
    rl::processResourcesBlocking();
    // Permits for whatever steps the worker still has before its end, whichever thread loaded the
    // atlas.
    rl::testing::allow(2);
    ASSERT_TRUE(pumpUntilFinished());
    EXPECT_EQ(atlasState(), rl::rsLoaded);
    // What is logged depends on which thread came first, so it is discarded unchecked.
    logCapture.take();
}

TEST_F(ResourceLoaderTest, TemplatePreloadOnAPassEndsWithAPreloadedBuffer) {
    // The template asks by bare name, without a directory, so the copy that SetUp puts under
    // sounds would not serve.
    writeData("click.wav", wav());
    ASSERT_TRUE(GameSoundTemplate::preloadSound("click.wav", true));
    // The preload has only been registered; the buffer appears once a pass has run.
    EXPECT_EQ(manager().findBuffer("click.wav"), nullptr);
    rl::processResourcesAsync();
    ASSERT_TRUE(pumpUntilFinished());
    SoundBuffer* buffer = manager().findBuffer("click.wav");
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->hasFlag(SoundBuffer::bfPreloaded));
}

}  // namespace
