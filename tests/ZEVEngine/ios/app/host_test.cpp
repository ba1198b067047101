/*
 * Checks the host code that starts the client: it reads command-line options, keeps a device id on
 * disk, turns folders into engine parameters and runs the engine from start to exit. The smaller
 * steps are called directly, while whole runs go through host::runHost against a game server on
 * loopback and are judged by the captured log and by the requests the server recorded. What a run
 * writes to its documents folder stays there for a later run in the same test. Whole runs also
 * touch process-wide settings, so those tests take the log and reset the settings before they end.
 */
#include "ZEVEngine/ios/app/host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/HLXViewController.h"
#include "ZEVEngine/ios/app/device_id.h"
#include "ZEVEngine/ios/app/engine_params.h"
#include "ZEVEngine/ios/app/host_options.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "frameworks/AdNetworks/scripted_ad_networks.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/pump.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary folder, so device ids, documents,
// caches and copied data of one test can't reach another. The log and assertion captures used
// below come from the base class.
class HostTest : public support::AssertionTest {
protected:
    void SetUp() override {
        // mkdtemp writes the unique suffix over the six X characters in place, so it needs this
        // writable string rather than a literal.
        std::string folder = (fs::temp_directory_path() / "zev_host_XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        // Set only once the folder exists: a failed ASSERT_NE leaves SetUp before this line, and
        // root stays an empty path.
        root = folder;
    }
    void TearDown() override { fs::remove_all(root); }

    // Reads in binary mode, so zero bytes come back unchanged and the padding of the device id
    // file can be compared. A file that can't be opened reads as an empty string.
    std::string readFile(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // The run command's options on the data folder against the game server on loopback: 200 frames at 100 per
    // second, with this test's documents and caches.
    host::HostOptions loopbackOptions(support::GameServer& server, const std::string& data) {
        // Both addresses in the define answer lead back to this server's plain URL, so a client
        // that takes its game server from the answer still stays on loopback.
        server.setDefineAnswer("<plist version=\"1.0\"><dict><key>url</key><string>" + server.url(false) +
                               "</string><key>url_secure</key><string>" + server.url(false) + "</string></dict></plist>");
        server.setAnswer("proto_gs_api/application/start",
                         support::GameServer::success("<plist version=\"1.0\"><dict/></plist>"));
        // Named strings keep the c_str() pointers in argv valid until parseOptions has run;
        // pointers into temporaries would dangle after the array's own line.
        const std::string url = server.url(false);
        const std::string defineHost = server.hostAndPort();
        const char* argv[] = {"zev_client", "--data", data.c_str(), "--frames", "200", "--fps", "100",
                              "--game-server", url.c_str(), "--game-server-secure", url.c_str(),
                              "--define-host", defineHost.c_str(), "--offline-tutorial", "0"};
        host::HostOptions options;
        std::string error;
        // The 15 is the hand-counted length of argv: the program name and seven option-value
        // pairs. It has to change with the array, or the last option is cut off or the parser
        // reads past the end.
        EXPECT_TRUE(host::parseOptions(15, argv, options, error)) << error;
        // The two folders are put in after parsing and lie under root, so a run's files go away
        // with the test. The data folder is the caller's, which may be the shared sample data or a
        // copy.
        options.documentsFolder = (root / "Documents").string();
        options.cachesFolder = (root / "Caches").string();
        return options;
    }

    fs::path root;
};

// Parses one command line that sets many options at once, then a table of bad ones. The count 31
// is the program name plus fifteen option-value pairs.
TEST_F(HostTest, OptionsFromTheCommandLine) {
    const char* argv[] = {"zev_client", "--data", "d", "--documents", "docs", "--caches", "c",
                          "--frames", "12", "--seconds", "2.5", "--fps", "30",
                          "--game-server", "http://127.0.0.1:8080/", "--game-server-secure", "https://127.0.0.1:8443/gs/",
                          "--define-host", "127.0.0.1:8080", "--offline-tutorial", "0", "--chat-host", "127.0.0.1",
                          "--chat-ca-file", "run/chat/ca.crt", "--script-frame-budget", "2500",
                          "--script-load-budget", "20000", "--window-size", "320x240"};
    host::HostOptions options;
    std::string error;
    ASSERT_TRUE(host::parseOptions(31, argv, options, error)) << error;
    EXPECT_EQ(options.dataFolder, "d");
    EXPECT_EQ(options.documentsFolder, "docs");
    EXPECT_EQ(options.cachesFolder, "c");
    EXPECT_EQ(options.limits.maxFrames, 12);
    EXPECT_EQ(options.limits.maxSeconds, 2.5);
    EXPECT_EQ(options.framesPerSecond, 30.0);
    EXPECT_EQ(options.screenWidth, 320);
    EXPECT_EQ(options.screenHeight, 240);
    // Options that stand for engine settings are kept as text under their setting id. Comparing
    // the whole map also proves that the other options, such as the frame limit or the window
    // size, leave no entry here.
    EXPECT_EQ(options.settings, (std::map<settings::SettingId, std::string>{
                                    {settings::siGameServerUrl, "http://127.0.0.1:8080/"},
                                    {settings::siGameServerSecureUrl, "https://127.0.0.1:8443/gs/"},
                                    {settings::siDefineServiceHost, "127.0.0.1:8080"},
                                    {settings::siOfflineTutorial, "0"},
                                    {settings::siChatHost, "127.0.0.1"},
                                    {settings::siChatCAFile, "run/chat/ca.crt"},
                                    {settings::siScriptFrameBudget, "2500"},
                                    {settings::siScriptLoadBudget, "20000"}}));

    // Each bad line pairs the arguments with the exact message. The message names the option and,
    // for a bad value, repeats the value as typed, so an empty value ends the message right after
    // the colon and space. The window-size rows cover a missing height, a zero width, a negative
    // height, a third number and a width of 9000, while 320x240 passes above.
    struct Case {
        std::vector<const char*> argv;
        const char* error;
    } bad[] = {
        {{"zev_client", "--frames"}, "missing value of --frames"},
        {{"zev_client", "--offline-tutorial", "yes"}, "bad value of --offline-tutorial: yes"},
        {{"zev_client", "--frames", "-3"}, "bad value of --frames: -3"},
        {{"zev_client", "--seconds", "1x"}, "bad value of --seconds: 1x"},
        {{"zev_client", "--fps", "0"}, "bad value of --fps: 0"},
        {{"zev_client", "--windowed", "1"}, "unknown option --windowed"},
        {{"zev_client", "--window", "2"}, "bad value of --window: 2"},
        {{"zev_client", "--screenshot", ""}, "bad value of --screenshot: "},
        {{"zev_client", "--window-size", "320"}, "bad value of --window-size: 320"},
        {{"zev_client", "--window-size", "0x240"}, "bad value of --window-size: 0x240"},
        {{"zev_client", "--window-size", "320x-240"}, "bad value of --window-size: 320x-240"},
        {{"zev_client", "--window-size", "320x240x2"}, "bad value of --window-size: 320x240x2"},
        {{"zev_client", "--window-size", "9000x240"}, "bad value of --window-size: 9000x240"},
        {{"zev_client", "--game-server", "127.0.0.1:8080/"}, "bad value of --game-server: 127.0.0.1:8080/"},
        {{"zev_client", "--game-server", "http://127.0.0.1"}, "bad value of --game-server: http://127.0.0.1"},
        {{"zev_client", "--game-server-secure", "https:///"}, "bad value of --game-server-secure: https:///"},
        {{"zev_client", "--define-host", "http://h"}, "bad value of --define-host: http://h"},
        {{"zev_client", "--chat-host", "h/x"}, "bad value of --chat-host: h/x"},
        {{"zev_client", "--chat-ca-file", ""}, "bad value of --chat-ca-file: "},
        {{"zev_client", "--define-host", ""}, "bad value of --define-host: "},
        {{"zev_client", "--script-frame-budget", "-1"}, "bad value of --script-frame-budget: -1"},
        {{"zev_client", "--script-load-budget", "2s"}, "bad value of --script-load-budget: 2s"},
    };
    // Every case gets fresh options, so the empty settings map shows that a refused value is not
    // stored. The error string is shared by the cases, and the exact comparison would catch a
    // message left over from the case before.
    for (const Case& c : bad) {
        host::HostOptions ignored;
        EXPECT_FALSE(host::parseOptions(int(c.argv.size()), c.argv.data(), ignored, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(ignored.settings.empty());
    }
}

// Goes through the three states of the id file: missing, valid and damaged. The log tells a new id
// from a stored one, as the first call must announce the generation and the second must not.
TEST_F(HostTest, DeviceIdIsMadeOnceAndReadBack) {
    logCapture.start();
    const std::string first = host::loadOrCreateDeviceId(root.string());
    EXPECT_NE(logCapture.take().find("No device ID found, generate new...!!!"),
              std::string::npos);
    EXPECT_EQ(first.size(), 36u);
    const std::string stored = readFile(root / "zev_device_udid_new");
    // The file has a fixed size of 64 bytes: the 36 characters of the id followed by 28 zero
    // bytes. A reader has to drop the padding to get the same id back.
    EXPECT_EQ(stored, first + std::string(64 - first.size(), '\0'));

    logCapture.start();
    EXPECT_EQ(host::loadOrCreateDeviceId(root.string()), first);
    EXPECT_EQ(logCapture.take().find("No device ID found"), std::string::npos);

    // A file that is not an id is replaced by a new one.
    std::ofstream(root / "zev_device_udid_new", std::ios::binary) << "\x01\x02garbage";
    // The temporary stream above closed at the end of its statement, so its nine bytes are on disk
    // before the id is loaded again.
    logCapture.start();
    const std::string replaced = host::loadOrCreateDeviceId(root.string());
    logCapture.take();
    EXPECT_EQ(replaced.size(), 36u);
    EXPECT_NE(replaced, first);
}

// Follows the folders into the engine's parameter struct, first with ordinary paths, then with a
// non-ASCII path, then with texts that are too long for their fields.
TEST_F(HostTest, ParametersFromTheFolders) {
    // Resolving creates the documents and caches folders, which the engine writes to, but not the
    // data folder: creating that one would hide a wrong path behind an empty folder.
    const host::HostFolders folders = host::resolveFolders((root / "bundle/data").string(),
                                                           (root / "Documents").string(), (root / "Caches").string());
    EXPECT_TRUE(fs::is_directory(root / "Documents"));
    EXPECT_TRUE(fs::is_directory(root / "Caches"));
    EXPECT_FALSE(fs::exists(root / "bundle/data"));  // a missing data folder stays missing

    EngineInitParams params;
    logCapture.start();
    host::fillInitParams(folders, "device-1", params);
    const std::string log = logCapture.take();
    // The log shows that an id was set but puts a placeholder in its place, so logs can be passed
    // on without the id. The advertising id is empty here and is logged as such.
    EXPECT_NE(log.find("ZEV Device UID is\n'<hidden>'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ZEV Advertising UID is\n''\n"), std::string::npos) << "none on this system";
    EXPECT_EQ(log.find("device-1"), std::string::npos) << "the id is not logged";
    EXPECT_EQ(std::string(params.dataPath), (root / "bundle/data").string());
    // The local path is the parent of the data folder: root/bundle/data gives root/bundle. The
    // documents folder fills both the documents path and the persistent storage path.
    EXPECT_EQ(std::string(params.localPath), (root / "bundle").string());
    EXPECT_EQ(std::string(params.documentsPath), (root / "Documents").string());
    EXPECT_EQ(std::string(params.persistentStoragePath), (root / "Documents").string());
    EXPECT_EQ(std::string(params.cachePath), (root / "Caches").string());
    EXPECT_STREQ(params.publicDocumentsPath, "");
    EXPECT_STREQ(params.deviceId, "device-1");
    EXPECT_STREQ(params.advertisingId, "");
    EXPECT_STREQ(params.secondaryDeviceId, "");
    EXPECT_STREQ(params.mainArchivePath, "");
    // No renderer is chosen yet at this stage, so the value is neither 0 nor 1, the two that the
    // views report in the Metal view tests.
    EXPECT_EQ(params.renderApi, -1);
    EXPECT_EQ(params.contentScale, 1.0f);
    EXPECT_EQ(params.inputScale, 1.0f);
    EXPECT_EQ(asserts.take(), Texts{});

    // A path in the user's language is kept whole.
    host::HostFolders utf8 = folders;
    // The literal is split before the last letter because a hex escape takes in every hex digit
    // that follows: written together, the e would become part of the escape.
    utf8.documents = (root / "Dokumenty \xc5\x99\xc3\xad\xc5\xa1" "e").string();
    host::fillInitParams(utf8, "device-1", params);
    EXPECT_EQ(std::string(params.documentsPath), utf8.documents);
    EXPECT_EQ(asserts.take(), Texts{});

    host::HostFolders tooLong = folders;
    // A caches path of 301 characters and a device id of 70 are both over their limits. Each comes
    // out empty instead of cut short, since a shortened path would name another folder, and the
    // data path is still filled. The two failures raise a single assertion, whose text joins the
    // results of seven copies.
    tooLong.caches = "/" + std::string(300, 'c');
    host::fillInitParams(tooLong, std::string(70, 'd'), params);
    EXPECT_STREQ(params.cachePath, "");
    EXPECT_STREQ(params.deviceId, "");
    EXPECT_EQ(std::string(params.dataPath), folders.data);
    EXPECT_EQ(asserts.take(), Texts{"res1 && res2 && res3 && res4 && res5 && res6 && res7"});
}

// A missing data folder is logged but doesn't fail the run: the engine still starts, draws its
// frames, shuts down and returns 0.
TEST_F(HostTest, RunsTheEngineForTheGivenFramesWithoutData) {
    host::HostOptions options;
    options.dataFolder = (root / "no_data").string();
    options.documentsFolder = (root / "Documents").string();
    options.cachesFolder = (root / "Caches").string();
    // The frame limit is what ends the run, as nothing sets the stop flag. At 1000 frames per
    // second the three frames take only a few milliseconds of pacing.
    options.limits.maxFrames = 3;
    options.framesPerSecond = 1000.0;
    // The account's define request goes to a loopback server that knows no answer.
    support::GameServer server{support::GameServerOptions{}};
    ASSERT_TRUE(server.start());
    options.settings = {{settings::siGameServerUrl, server.url(false)},
                        {settings::siGameServerSecureUrl, server.url(false)},
                        {settings::siDefineServiceHost, server.hostAndPort()},
                        {settings::siOfflineTutorial, "0"}};
    std::atomic<bool> stop{false};

    logCapture.start();
    EXPECT_EQ(host::runHost(options, stop), 0);
    // A request still in flight at shutdown ends on its own worker before the next start-up.
    EXPECT_TRUE(support::pollUntil([] { return !zev_curl::isShutdownPending(); }));
    const std::string log = logCapture.take();
    // Puts the process-wide settings back, so the loopback addresses of this run don't leak into
    // tests that run later in the same process.
    settings::resetAll();
    const size_t hello = log.find("Hello world!");
    const size_t shutdowning = log.find("Shutdowning...");
    const size_t goodBye = log.find("Good bye...");
    EXPECT_NE(log.find("Data folder '" + options.dataFolder + "' not found"), std::string::npos);
    // These have to pass before the positions are compared: find returns npos, the largest size_t,
    // for a missing text, so a lost last line would still count as coming after the others.
    ASSERT_NE(hello, std::string::npos);
    ASSERT_NE(shutdowning, std::string::npos);
    ASSERT_NE(goodBye, std::string::npos);
    EXPECT_LT(hello, shutdowning);
    EXPECT_LT(shutdowning, goodBye);
    EXPECT_TRUE(fs::exists(root / "Documents/zev_device_udid_new"));
}

// The client on the sample data against the game server on loopback, as the run command starts it: the first run
// makes its own account once the define service answered, the next one authenticates with the application start
// request; both end their initial loading.
TEST_F(HostTest, FinishesTheInitialLoadingAgainstTheLoopbackGameServer) {
    support::GameServer server{support::GameServerOptions{}};
    ASSERT_TRUE(server.start());
    host::HostOptions options = loopbackOptions(server, ZEV_TEST_SOURCE_DIR "/data");
    std::atomic<bool> stop{false};
    // The shell keeps only a pointer to this local object, so the pointer is cleared at the end of
    // the test, before the object goes out of scope.
    adnetworks::ScriptedConversionTracker conversions;
    HLXViewController::setConversionTracker(&conversions);
    settings::set(settings::siConversionId, "123456789");
    settings::set(settings::siConversionLabel, "AbCdEfGhIjKlMnOpQrS");

    // Returns the requests recorded so far as method and path, then clears them, so each pass of
    // the loop sees only its own run.
    auto paths = [&server] {
        std::vector<std::string> seen;
        for (const support::RecordedRequest& request : server.requests()) seen.push_back(request.method + " " + request.path);
        server.clearRequests();
        return seen;
    };
    // Both passes use the same options and the same documents folder. What the first run stored
    // there is what lets the second one start with an account.
    for (int run = 0; run < 2; ++run) {
        logCapture.start();
        EXPECT_EQ(host::runHost(options, stop), 0);
        const std::string log = logCapture.take();
        EXPECT_NE(log.find("Initial loading complete"), std::string::npos) << "run " << run;
        const std::vector<std::string> seen = paths();
        ASSERT_FALSE(seen.empty()) << "run " << run;
        // The define request comes first in both runs, as its answer tells the client which game
        // server to use.
        EXPECT_TRUE(seen[0].starts_with("GET /api/get/")) << seen[0];
        if (run == 1) {
            ASSERT_GE(seen.size(), 2u);
            EXPECT_EQ(seen[1], "POST /proto_gs_api/application/start");
            // Then the game asks for the own base (this server has no answer for it) and, past the first launch,
            // for the news.
            for (size_t i = 2; i < seen.size(); ++i) {
                EXPECT_TRUE(seen[i] == "POST /proto_gs_api/star_base/owner/enter" ||
                            seen[i] == "POST /proto_gs_api/news/state")
                    << seen[i];
            }
        }
    }
    // Each start reports itself to the conversion-tracking client once.
    const std::vector<std::string> start = {"usage 123456789", "conversion 123456789 AbCdEfGhIjKlMnOpQrS 0.00 0"};
    // Two runs give the pair of calls twice in a row: usage, conversion, usage, conversion.
    // Comparing the full list catches a missing call as well as an extra one.
    std::vector<std::string> twice = start;
    twice.insert(twice.end(), start.begin(), start.end());
    EXPECT_EQ(conversions.calls(), twice);
    HLXViewController::setConversionTracker(nullptr);
    settings::resetAll();
}

// A script of the client's first screen, started by the client's own start-up on a copy of the sample data, finds
// the game's sounds, game sprites, sprite templates and device levels ready: its findings go to the game server.
TEST_F(HostTest, TheFirstScreensScriptPlaysSoundsAndMakesGameSprites) {
    // The test replaces a script, so it works on a copy and leaves the sample data in the source
    // tree as it is.
    const fs::path data = root / "data";
    fs::copy(ZEV_TEST_SOURCE_DIR "/data", data, fs::copy_options::recursive);
    // The script can't use test assertions, so it turns each result into text and sends them all
    // as arguments of one request. The stream is a temporary and closes with the statement, so the
    // file is complete before the client loads it.
    std::ofstream(data / "scripts/ui/HUD.lua", std::ios::trunc) << R"lua(
HUD = {}
function HUD.onCreate()
    local sprite = tools_createTextSprite("hud", 100, 0, Vec2(0, 0), 0, "Arial-BoldMT", 12, 4294967295, 0, 0, false)
    GSAsync_clearArgs()
    GSAsync_addArgString("click", tostring(GameSound_play("click")))
    GSAsync_addArgString("sprite", tostring(GameSprite_createFromSprite(sprite) ~= nil))
    GSAsync_addArgString("template", tostring(GameSpriteTemplate_create("hud_fx", 3) ~= nil))
    GSAsync_addArgString("level", tostring(perf_manager_getLevel()))
    GSAsync_addArgString("medium", tostring(PerfLevel and PerfLevel.med))
    GSAsync_makeRequest("proto_gs_api/test/hud_report", false)
end
function HUD.onUpdate(seconds) end
function HUD.onDestroy() end
)lua";
    // Makes OpenAL Soft use its null output, so sounds can play on a machine without an audio
    // device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    support::GameServer server{support::GameServerOptions{}};
    ASSERT_TRUE(server.start());
    server.setAnswer("proto_gs_api/test/hud_report", support::GameServer::success(""));
    host::HostOptions options = loopbackOptions(server, data.string());
    std::atomic<bool> stop{false};
    logCapture.start();
    EXPECT_EQ(host::runHost(options, stop), 0);
    EXPECT_TRUE(support::pollUntil([] { return !zev_curl::isShutdownPending(); }));
    logCapture.take();
    asserts.take();
    settings::resetAll();

    // Only the first report is read, and the loop stops there. If the script fails before its
    // request, the map stays empty and the assertion below says so before any single value is
    // looked up.
    std::map<std::string, std::string> found;
    for (const support::RecordedRequest& request : server.requests()) {
        if (request.path != "/proto_gs_api/test/hud_report") continue;
        for (const gs_protocol::KeyValue& item : request.envelope.args()) found[item.key()] = item.value();
        break;
    }
    ASSERT_FALSE(found.empty()) << "the first screen's script reported";
    // The values are what Lua's tostring gives, so success is the word true. An argument that was
    // not sent reads as an empty string through operator[] and fails its comparison.
    EXPECT_EQ(found["click"], "true");
    EXPECT_EQ(found["sprite"], "true");
    EXPECT_EQ(found["template"], "true");
    EXPECT_TRUE(found["level"] == "0" || found["level"] == "1" || found["level"] == "2") << found["level"];
    EXPECT_EQ(found["medium"], "1");
}

// The run's exit lines close its log once every script has stopped: an error a script raises as the first screen
// goes at the exit is in the count, which follows the engine's own last line.
TEST_F(HostTest, TheExitLinesCountTheScriptErrorsOfTheTeardown) {
    const fs::path data = root / "data";
    fs::copy(ZEV_TEST_SOURCE_DIR "/data", data, fs::copy_options::recursive);
    // The script logs a line when the screen comes up and raises its error only in onDestroy. The
    // first line proves that the screen really ran, so the error belongs to the teardown.
    std::ofstream(data / "scripts/ui/HUD.lua", std::ios::trunc) << R"lua(
HUD = {}
function HUD.onCreate() Log.info("first screen up") end
function HUD.onUpdate(seconds) end
function HUD.onDestroy() error("fault as the first screen goes") end
)lua";
    setenv("ALSOFT_DRIVERS", "null", 1);
    support::GameServer server{support::GameServerOptions{}};
    ASSERT_TRUE(server.start());
    host::HostOptions options = loopbackOptions(server, data.string());
    std::atomic<bool> stop{false};
    logCapture.start();
    EXPECT_EQ(host::runHost(options, stop), 0);
    EXPECT_TRUE(support::pollUntil([] { return !zev_curl::isShutdownPending(); }));
    const std::string log = logCapture.take();
    asserts.take();
    settings::resetAll();

    ASSERT_NE(log.find("first screen up"), std::string::npos) << log;
    const size_t fault = log.find("fault as the first screen goes");
    const size_t goodBye = log.find("Good bye...");
    const size_t frames = log.find("Frames drawn: ");
    const size_t count = log.find("Script errors: ");
    ASSERT_NE(fault, std::string::npos);
    ASSERT_NE(goodBye, std::string::npos);
    ASSERT_NE(frames, std::string::npos);
    ASSERT_NE(count, std::string::npos);
    // Together the three comparisons fix one order: the script's fault, the engine's good-bye, the
    // frame count, the error count. Counting any earlier would miss faults raised while the
    // screens are taken down.
    EXPECT_LT(fault, goodBye);
    EXPECT_LT(goodBye, frames);
    EXPECT_LT(frames, count);
    // The 17 characters are the 15 of the label with its space, the digit and the line break.
    // Comparing the line break too keeps a count such as 10 or 12 from passing as 1.
    EXPECT_EQ(log.compare(count, 17, "Script errors: 1\n"), 0) << log.substr(count);
    EXPECT_EQ(log.find("Script errors: ", count + 1), std::string::npos) << "the count is logged once";
}

}  // namespace
