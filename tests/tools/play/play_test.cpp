// The sample game played as a person plays it: the windowed client (its own start-up) on an Xvfb screen of the
// test's own, against the local game server and a local chat server, driven by real X input through xdotool.
// The sample scripts name the screen points the test needs (the headquarters, a drop point) and what they show in
// their log.
// ZEV_PLAY_FRAMES=<folder> keeps the read-back frame of each step there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <sys/wait.h>

#include "tests/support/prosody/prosody_server.h"
#include "tests/support/tls/test_certificate_authority.h"
#include "tests/support/x_screen/child_process.h"
#include "tests/support/x_screen/x_screen.h"
#include "tools/map_tiles/image_file.h"

namespace play_test {
namespace {

namespace fs = std::filesystem;
using support::ChildProcess;
using support::XScreen;
using std::chrono::seconds;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// Under the sanitizers and the software renderer a step of the game can take its time.
constexpr seconds kStep{90};
// The scripts' frame and load budgets are wall-clock time, and the same work takes many times as long under the
// sanitizers on a loaded machine (a scene's teardown alone can pass the frame's 250 ms): the client runs with both at
// a year, as the in-process tests do.
constexpr const char* kScriptBudget = "31536000000";
// The HUD page's layout (ui/HUD_page.lua): the panel along the bottom middle, Attack at the bottom right, the
// battle's Return home at the bottom left.
constexpr int32_t kPanelLeft = (kWidth - 460) / 2;
constexpr int32_t kPanelTop = kHeight - 16 - 190;
constexpr uint32_t kPanelColor = 0x1c2838;
constexpr uint32_t kTopBarColor = 0x101820;
// What the screen shows where the scene has drawn nothing.
constexpr uint32_t kClearColor = 0x000000;
// A point inside the panel's background that no text reaches, and the same in the result popup.
constexpr int32_t kPanelX = kPanelLeft + 430;
constexpr int32_t kPanelY = kPanelTop + 45;
constexpr int32_t kResultX = (kWidth - 420) / 2 + 30;
constexpr int32_t kResultY = 180 + 150;
constexpr int32_t kUpgradeX = kPanelLeft + 18 + 95;
constexpr int32_t kUpgradeY = kPanelTop + 190 - 14 - 28;
constexpr int32_t kAttackX = kWidth - 16 - 85;
constexpr int32_t kHomeX = 16 + 100;
constexpr int32_t kButtonY = kHeight - 16 - 30;
// Return home stands above the build label at the bottom left.
constexpr int32_t kHomeY = kHeight - 40 - 30;
// Points inside the buttons' faces that no label reaches, and their colours.
constexpr int32_t kAttackFaceX = kWidth - 16 - 10;
constexpr int32_t kHomeFaceX = 16 + 10;
constexpr int32_t kFaceY = kHeight - 16 - 10;
constexpr int32_t kHomeFaceY = kHeight - 40 - 10;
constexpr uint32_t kRedButton = 0xc03a3a;
constexpr uint32_t kBlueButton = 0x3a6ac0;
// The battle line's band below the top bar, and its stretch between the status text and Marines.
constexpr int32_t kBandTop = 56;
constexpr int32_t kBandBottom = 56 + 68;
constexpr int32_t kBandGapLeft = 262;
constexpr int32_t kBandGapRight = 306;
// The battle line's Marines button (ui/HUD_page.lua).
constexpr int32_t kMarinesX = 312 + 60;
constexpr int32_t kMarinesY = 56 + 6 + 28;
constexpr int32_t kResultCloseX = kWidth / 2;
constexpr int32_t kResultCloseY = 180 + 220 - 18 - 28;
constexpr int32_t kDrops = 6;
constexpr const char* kChatUser = "local_player";
constexpr const char* kChatPassword = "play-pass";
// The Tips button above Attack, a point of its face, and the tips popup's box (ui/Tips.lua) with its Next and
// Close buttons.
constexpr int32_t kTipsX = kAttackX;
constexpr int32_t kTipsY = kHeight - 92 - 30;
constexpr int32_t kTipsFaceY = kHeight - 92 - 10;
constexpr int32_t kTipBoxLeft = (kWidth - 560) / 2;
constexpr int32_t kTipButtonY = 160 + 230 - 18 - 28;
constexpr int32_t kTipNextX = kTipBoxLeft + 30 + 100;
constexpr int32_t kTipCloseX = kTipBoxLeft + 560 - 30 - 100;
constexpr int32_t kTipBoxX = kTipBoxLeft + 45;
constexpr int32_t kTipBoxY = 160 + 45;

// The alert's box in the middle of the screen (320 x 150) with its one button, OK, along its bottom; a point of
// the box's face that no text reaches.
constexpr int32_t kAlertX = (kWidth + 320) / 2 - 10;
constexpr int32_t kAlertY = (kHeight - 150) / 2 + 150 - 40 - 6;
constexpr uint32_t kAlertColor = 0xe8e8e8;
constexpr int32_t kAlertOkX = kWidth / 2;
constexpr int32_t kAlertOkY = (kHeight - 150) / 2 + 150 - 20;
// The build label's corner at the bottom left, and how many of its pixels the text's strokes make at least.
constexpr int32_t kLabelWidth = 240;
constexpr int32_t kLabelHeight = 30;
constexpr int32_t kLabelPixels = 60;

// A measure of the HUD (ui/page_builder.lua) on a screen of the size: as at 640 x 480 and up, scaled down (to 0.6 at
// 320 x 240) on a smaller one.
int32_t hudMeasure(int32_t value, int32_t width, int32_t height) {
    const double scale = std::max(0.6, std::min({1.0, width / 640.0, height / 480.0}));
    return static_cast<int32_t>(std::floor(value * scale + 0.5));
}

// The colours agree within the filtering of a stretched picture.
bool near(uint32_t a, uint32_t b) {
    for (int32_t shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > 12) return false;
    return true;
}

// Two numbers after the text in the line, as the scripts print points ("... at 512 300").
bool pointAfter(const std::string& line, const std::string& text, int32_t& x, int32_t& y) {
    std::smatch match;
    const std::regex pattern(text + " (-?[0-9]+) (-?[0-9]+)");
    if (!std::regex_search(line, match, pattern)) return false;
    x = std::stoi(match[1]);
    y = std::stoi(match[2]);
    return true;
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("zev_play_" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        screen = std::make_unique<XScreen>(kWidth, kHeight);
        ASSERT_TRUE(screen->started()) << "Xvfb did not start";
        ca = support::TestCertificateAuthority::create();
        ASSERT_TRUE(ca);
        const support::TlsFiles files =
            ca->issueServerCertificate("chat", {"localhost", "conference.localhost"}, {"127.0.0.1"});
        chat = std::make_unique<support::ProsodyServer>(support::ProsodyOptions{
            files.certificatePath, files.privateKeyPath, true, {{kChatUser, kChatPassword}}, true});
        ASSERT_TRUE(chat->start()) << "the chat server did not start";
        ASSERT_TRUE(startServer("0")) << "the game server did not start";
        // Away before the client's first request: the port is known, nothing listens on it.
        if (serverAwayAtStart) server->stop(seconds(10));
        const std::string url = "http://" + host + "/";
        const std::string data = (fs::path(ZEV_TEST_SOURCE_DIR) / "data").string();
        client = std::make_unique<ChildProcess>(
            std::vector<std::string>{ZEV_CLIENT_PATH, "--data", data, "--documents", (home / "Documents").string(),
                                     "--caches", (home / "Caches").string(), "--seconds", "600", "--window", "1",
                                     "--game-server", url, "--game-server-secure", url, "--define-host", host,
                                     "--offline-tutorial", "0", "--chat-host", "127.0.0.1", "--chat-ca-file",
                                     ca->caFilePath(), "--script-frame-budget", kScriptBudget,
                                     "--script-load-budget", kScriptBudget},
            std::map<std::string, std::string>{{"DISPLAY", screen->display()}, {"ALSOFT_DRIVERS", "null"},
                                               {"SDL_VIDEODRIVER", "x11"}});
        ASSERT_TRUE(client->started());
    }

    void TearDown() override {
        if (client) client->stop(seconds(20));
        // No error, script error, assertion or sanitizer finding in the whole run; the client's own count of script
        // errors, logged as it shuts down, is 0.
        for (const std::string& line : client ? client->lines() : std::vector<std::string>{}) {
            for (const char* fault : {"[!!!ERROR!!!]", "[!!!CRIT!!!!]", "Lua error", "callLuaProc error",
                                      "callLuaObjProc error", "callLuaObjFunc error", "attempt to", "assertion fault",
                                      "runtime error:", "AddressSanitizer"})
                EXPECT_EQ(line.find(fault), std::string::npos) << line;
        }
        if (client) EXPECT_EQ(countClient("Script errors: 0"), 1u) << "the client counted script errors";
        // A failed run shows the end of the client's log.
        if (client && HasFailure()) {
            const std::vector<std::string> lines = client->lines();
            for (size_t i = lines.size() > 80 ? lines.size() - 80 : 0; i < lines.size(); ++i)
                std::fprintf(stderr, "client: %s\n", lines[i].c_str());
        }
        client.reset();
        server.reset();
        chat.reset();
        ca.reset();
        screen.reset();
        fs::remove_all(home);
    }

    // The local game server on the port (0: a free one); `host` takes its address.
    bool startServer(const std::string& port) {
        server.reset();
        server = std::make_unique<ChildProcess>(
            std::vector<std::string>{ZEV_GAME_SERVER_PATH, "--port", port, "--chat-port", std::to_string(chat->port()),
                                     "--chat-user", kChatUser, "--chat-password", kChatPassword},
            std::map<std::string, std::string>{});
        const int32_t listening = server->waitForLine("test_game_server: listening on", seconds(30));
        if (listening < 0) return false;
        std::smatch match;
        const std::string line = server->line(static_cast<size_t>(listening));
        if (!std::regex_search(line, match, std::regex("http://(127\\.0\\.0\\.1:([0-9]+))/"))) return false;
        host = match[1];
        serverPort = match[2];
        return true;
    }

    // With the server away: the client's alert (logged from line `from` on, and drawn); then the server is back on
    // its port, the alert's OK pressed, and the own base stands again, sound.
    void recoverFromLoss(const std::string& phase, size_t from) {
        SCOPED_TRACE(phase);
        const int32_t alert = expectClient("Alert '", from);
        ASSERT_GE(alert, 0) << "no alert";
        EXPECT_TRUE(waitForColor(kAlertX, kAlertY, kAlertColor)) << "no alert drawn";
        frame("loss_" + phase);
        ASSERT_TRUE(startServer(serverPort)) << "the game server did not start again";
        ASSERT_TRUE(screen->click(kAlertOkX, kAlertOkY));
        const int32_t home = expectClient("[lua] headquarters on screen at", static_cast<size_t>(alert));
        ASSERT_GE(home, 0);
        int32_t hqX = 0, hqY = 0;
        ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(home)), "at", hqX, hqY));
        EXPECT_TRUE(waitForBase(hqX, hqY)) << "no base or no Attack button drawn after the reload";
        EXPECT_TRUE(waitForOtherColor(kAlertX, kAlertY, kAlertColor)) << "an alert over the reloaded base";
        EXPECT_GE(expectClient("[lua] HUD figures", static_cast<size_t>(home)), 0);
        for (const std::string& line : client->lines())
            EXPECT_EQ(line.find("[lua] HUD figures 0 0 0 0"), std::string::npos) << "the zero bar";
        frame("back_" + phase);
    }

    // How many of the client's lines from `from` up to `to` (not included) hold the text.
    size_t countClient(const std::string& text, size_t from = 0, size_t to = SIZE_MAX) {
        const std::vector<std::string> lines = client->lines();
        size_t count = 0;
        for (size_t i = from; i < std::min(to, lines.size()); ++i) count += lines[i].find(text) != std::string::npos;
        return count;
    }

    // Lets the window system's double-click interval (500 ms) pass, so the next click is a click of its own, as a
    // player's next click after reading the screen is.
    void apart() { ASSERT_TRUE(screen->xdotool("sleep 0.6")); }

    // Two clicks at the point with the real time between them: the client runs on meanwhile.
    bool doubleClick(int32_t x, int32_t y, int32_t gapMs) {
        return screen->xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat 2 --delay " +
                               std::to_string(gapMs) + " 1");
    }

    // The index of the client's last line with the text, -1 when none has it.
    int32_t lastClient(const std::string& text) {
        const std::vector<std::string> lines = client->lines();
        for (size_t i = lines.size(); i > 0; --i)
            if (lines[i - 1].find(text) != std::string::npos) return static_cast<int32_t>(i - 1);
        return -1;
    }

    // The client's next line with the text after line `from`; fails the test when it does not come.
    int32_t expectClient(const std::string& text, size_t from = 0) {
        const int32_t index = client->waitForLine(text, kStep, from);
        EXPECT_GE(index, 0) << "the client did not log \"" << text << "\"";
        return index;
    }

    // Reads frames until the pixel shows the colour; false when the step's time is up first.
    bool waitForColor(int32_t x, int32_t y, uint32_t color) {
        const auto deadline = std::chrono::steady_clock::now() + kStep;
        XScreen::Frame shown = screen->grab();
        while (!near(shown.at(x, y), color) && std::chrono::steady_clock::now() < deadline) shown = screen->grab();
        return near(shown.at(x, y), color);
    }

    // Reads frames until the pixel no longer shows the colour; false when the step's time is up first.
    bool waitForOtherColor(int32_t x, int32_t y, uint32_t color) {
        const auto deadline = std::chrono::steady_clock::now() + kStep;
        XScreen::Frame shown = screen->grab();
        while (near(shown.at(x, y), color) && std::chrono::steady_clock::now() < deadline) shown = screen->grab();
        return !near(shown.at(x, y), color);
    }

    // Reads frames until the base is drawn under the HUD: the headquarters at its point, the Attack button on top.
    bool waitForBase(int32_t hqX, int32_t hqY) {
        const auto deadline = std::chrono::steady_clock::now() + kStep;
        auto drawn = [&](const XScreen::Frame& shown) {
            return shown.width > 0 && !near(shown.at(hqX, hqY), kClearColor) &&
                   near(shown.at(kAttackFaceX, kFaceY), kRedButton);
        };
        XScreen::Frame shown = screen->grab();
        while (!drawn(shown) && std::chrono::steady_clock::now() < deadline) shown = screen->grab();
        return drawn(shown);
    }

    // The frame now, kept as "<step>.png" when ZEV_PLAY_FRAMES names a folder.
    XScreen::Frame frame(const std::string& step) {
        XScreen::Frame shown = screen->grab();
        const char* folder = std::getenv("ZEV_PLAY_FRAMES");
        if (folder && *folder && shown.width > 0) {
            fs::create_directories(folder);
            image_file::write(image_file::Pixels{shown.width, shown.height, 4, shown.rgba.data()},
                              (fs::path(folder) / (step + ".png")).string());
        }
        return shown;
    }

    // The build label's lines at the bottom left: white text over the map.
    bool labelDrawn() {
        const auto deadline = std::chrono::steady_clock::now() + kStep;
        auto white = [](uint32_t rgb) {
            for (int32_t shift : {0, 8, 16})
                if (((rgb >> shift) & 0xff) < 0xe0) return false;
            return true;
        };
        auto drawn = [&](const XScreen::Frame& shown) {
            int32_t count = 0;
            for (int32_t y = kHeight - kLabelHeight; y < kHeight; ++y)
                for (int32_t x = 0; x < kLabelWidth; ++x) count += white(shown.at(x, y)) ? 1 : 0;
            return count >= kLabelPixels;
        };
        XScreen::Frame shown = screen->grab();
        while (!drawn(shown) && std::chrono::steady_clock::now() < deadline) shown = screen->grab();
        return drawn(shown);
    }

    bool serverAwayAtStart = false;
    fs::path home;
    std::string host;
    std::string serverPort;
    std::unique_ptr<XScreen> screen;
    std::unique_ptr<support::TestCertificateAuthority> ca;
    std::unique_ptr<support::ProsodyServer> chat;
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> client;
};

TEST_F(PlayTest, TapUpgradeDragAttackAndHome) {
    // The own base: the scripts name where the headquarters stands on the screen.
    const int32_t loaded = expectClient("[lua] headquarters on screen at");
    ASSERT_GE(loaded, 0);
    int32_t hqX = 0, hqY = 0;
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(loaded)), "at", hqX, hqY));
    EXPECT_TRUE(waitForColor(kWidth - 8, 20, kTopBarColor)) << "no HUD drawn";
    EXPECT_TRUE(waitForBase(hqX, hqY)) << "no base or no Attack button drawn";
    const XScreen::Frame base = frame("1_base");
    EXPECT_FALSE(near(base.at(kPanelX, kPanelY), kPanelColor)) << "a panel before the tap";
    EXPECT_FALSE(near(base.at(kHomeFaceX, kHomeFaceY), kBlueButton)) << "Return home at home";
    // The chat: the credentials from the game server, the global room joined at the chat server.
    EXPECT_GE(server->waitForLine("chat/get_credentials", kStep), 0);
    EXPECT_TRUE(chat->waitForLog(std::string("global@conference.localhost/"), kStep)) << "no room join:\n"
                                                                                     << chat->log();

    // A tap on the headquarters opens its panel: in the page tree and on the screen.
    ASSERT_TRUE(screen->click(hqX, hqY));
    const int32_t panel = expectClient("[lua] panel shown: Headquarters");
    ASSERT_GE(panel, 0);
    EXPECT_TRUE(waitForColor(kPanelX, kPanelY, kPanelColor)) << "no panel drawn";
    frame("2_panel");

    // Upgrade goes through the user-action channel to the server.
    ASSERT_TRUE(screen->click(kUpgradeX, kUpgradeY));
    ASSERT_GE(expectClient("[lua] upgrade started headquarters"), 0);
    EXPECT_GE(server->waitForLine("building_upgrade_start (objUID=1)", kStep), 0) << "no upgrade at the server";
    frame("3_upgrading");
    // The back key (Escape) closes the panel.
    ASSERT_TRUE(screen->xdotool("key Escape"));
    ASSERT_GE(expectClient("[lua] back: panel closed", static_cast<size_t>(panel)), 0);

    // A drag on the map moves the camera.
    const int32_t before = expectClient("[lua] camera at");
    ASSERT_TRUE(screen->drag(300, 300, 600, 420));
    const int32_t moved = expectClient("[lua] camera at", static_cast<size_t>(before) + 1);
    ASSERT_GE(moved, 0);
    EXPECT_NE(client->line(static_cast<size_t>(moved)).substr(client->line(static_cast<size_t>(moved)).find("at")),
              client->line(static_cast<size_t>(before)).substr(client->line(static_cast<size_t>(before)).find("at")));
    frame("4_dragged");

    // Attack asks for a base to attack and loads it; taps drop marines and the towers fire at them.
    apart();
    ASSERT_TRUE(screen->click(kAttackX, kButtonY));
    const int32_t attack = expectClient("[lua] drop point at");
    ASSERT_GE(attack, 0);
    EXPECT_GE(server->waitForLine("attack base sent", kStep), 0);
    EXPECT_TRUE(waitForColor(kHomeFaceX, kHomeFaceY, kBlueButton)) << "no Return home in the battle";
    EXPECT_FALSE(near(screen->grab().at(kAttackFaceX, kFaceY), kRedButton)) << "Attack in the battle";
    EXPECT_EQ(countClient("[lua] attack requested"), 1u);
    EXPECT_EQ(countClient("[lua] returning home"), 0u);
    int32_t dropX = 0, dropY = 0;
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(attack)), "at", dropX, dropY));
    frame("5_attack");
    // The first tap starts the battle; the next ones drop.
    ASSERT_TRUE(screen->click(dropX, dropY));
    ASSERT_GE(expectClient("[lua] battle started", static_cast<size_t>(attack)), 0);
    for (int32_t i = 0; i < kDrops; ++i) ASSERT_TRUE(screen->click(dropX + 12 * i, dropY));
    ASSERT_GE(expectClient("[lua] unit dropped", static_cast<size_t>(attack)), 0);
    ASSERT_GE(expectClient("[lua] tower fired", static_cast<size_t>(attack)), 0);
    frame("6_battle");
    // A drag in the battle moves the camera and drops nothing, on the way or where it ends.
    apart();
    const size_t beforeDrag = client->lineCount();
    ASSERT_TRUE(screen->drag(kWidth / 2 + 150, kHeight / 2 + 60, kWidth / 2 - 50, kHeight / 2 - 20));
    ASSERT_GE(expectClient("[lua] camera at", beforeDrag), 0);
    apart();
    EXPECT_EQ(countClient("[lua] unit dropped", beforeDrag), 0u) << "the drag dropped marines";
    frame("6_dragged");
    // Zoomed in, the map's labels grow, and pass under the battle line's band: between the status and Marines the
    // band shows whole.
    const int32_t beforeZoom = static_cast<int32_t>(client->lines().size());
    ASSERT_TRUE(screen->xdotool("mousemove " + std::to_string(kWidth / 2 + 100) + " " + std::to_string(kHeight / 2) +
                                " click --repeat 5 --delay 100 4"));
    ASSERT_GE(expectClient("[lua] camera at", static_cast<size_t>(beforeZoom)), 0);
    const XScreen::Frame zoomed = frame("6_zoomed");
    for (int32_t y = kBandTop + 4; y < kBandBottom - 4; y += 4)
        for (int32_t x = kBandGapLeft; x < kBandGapRight; x += 4)
            EXPECT_TRUE(near(zoomed.at(x, y), kTopBarColor)) << "something over the band at " << x << " " << y;

    // Escape in the battle gives up, as Return home does: the result popup alone, the battle log at the server.
    ASSERT_TRUE(screen->xdotool("key Escape"));
    ASSERT_GE(expectClient("[lua] back: giving up", static_cast<size_t>(attack)), 0);
    const int32_t result = expectClient("[lua] battle result shown", static_cast<size_t>(attack));
    ASSERT_GE(result, 0);
    EXPECT_GE(server->waitForLine("attack finished", kStep), 0);
    EXPECT_GE(server->waitForLine("attack_log", kStep), 0) << "no battle log reached the server";
    EXPECT_TRUE(waitForColor(kResultX, kResultY, kPanelColor)) << "no result popup drawn";
    const XScreen::Frame shown = frame("7_result");
    EXPECT_FALSE(near(shown.at(kHomeFaceX, kHomeFaceY), kBlueButton)) << "the battle's Return home beside the popup";
    EXPECT_FALSE(near(shown.at(kAttackFaceX, kFaceY), kRedButton)) << "Attack beside the popup";
    // Escape on the result popup goes home.
    ASSERT_TRUE(screen->xdotool("key Escape"));
    ASSERT_GE(expectClient("[lua] back: result closed", static_cast<size_t>(result)), 0);
    // Home again: the reloaded base is drawn before the frame is kept.
    const int32_t home = expectClient("[lua] headquarters on screen at", static_cast<size_t>(result));
    ASSERT_GE(home, 0);
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(home)), "at", hqX, hqY));
    EXPECT_TRUE(waitForBase(hqX, hqY)) << "no base or no Attack button drawn at home";
    const XScreen::Frame back = frame("8_home");
    EXPECT_FALSE(near(back.at(hqX, hqY), kClearColor)) << "nothing drawn at the headquarters";
    EXPECT_FALSE(near(back.at(kHomeFaceX, kHomeFaceY), kBlueButton)) << "Return home at home";
}

// A double click on Attack, and in the battle on Return home, acts once whatever the time between its clicks within
// the window system's double-click interval: the clicks are sent with the real time between them, the client running
// on meanwhile. Attack's second click lands on the attacked base, which stands within a few frames, and does not
// start the battle there; Return home's second click does not go home past the result popup.
TEST_F(PlayTest, DoubleClicksOnAttackAndReturnHomeActOnce) {
    int32_t home = expectClient("[lua] headquarters on screen at");
    ASSERT_GE(home, 0);
    for (int32_t gapMs : {30, 80, 250, 400}) {
        SCOPED_TRACE(std::to_string(gapMs) + " ms apart");
        ASSERT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
        const size_t from = client->lineCount();
        ASSERT_TRUE(doubleClick(kAttackX, kButtonY, gapMs));
        const int32_t attack = expectClient("[lua] drop point at", from);
        ASSERT_GE(attack, 0);
        int32_t dropX = 0, dropY = 0;
        ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(attack)), "at", dropX, dropY));
        // Marines, far from Attack and after the double click: its line follows whatever the second click did.
        apart();
        ASSERT_TRUE(screen->click(kMarinesX, kMarinesY));
        const int32_t marines = expectClient("[lua] button battle.units", static_cast<size_t>(attack));
        ASSERT_GE(marines, 0);
        EXPECT_EQ(countClient("[lua] attack requested", from), 1u);
        EXPECT_EQ(countClient("[lua] battle started", from, static_cast<size_t>(marines)), 0u)
            << "the second click began the battle";
        EXPECT_EQ(countClient("[lua] attack status 3", from, static_cast<size_t>(marines)), 0u);

        // The battle, and Return home's double click: the result popup, which the second click does not pass.
        ASSERT_TRUE(screen->click(dropX, dropY));
        const int32_t battle = expectClient("[lua] battle started", static_cast<size_t>(marines));
        ASSERT_GE(battle, 0);
        apart();
        ASSERT_TRUE(doubleClick(kHomeX, kHomeY, gapMs));
        const int32_t result = expectClient("[lua] battle result shown", static_cast<size_t>(battle));
        ASSERT_GE(result, 0);
        EXPECT_TRUE(waitForColor(kResultX, kResultY, kPanelColor)) << "no result popup drawn";
        frame("double_click_result_" + std::to_string(gapMs));
        apart();
        ASSERT_TRUE(screen->click(kResultCloseX, kResultCloseY));
        const int32_t close = expectClient("[lua] button result.close", static_cast<size_t>(result));
        ASSERT_GE(close, 0);
        EXPECT_EQ(countClient("[lua] returning home", static_cast<size_t>(battle), static_cast<size_t>(close)), 0u)
            << "home past the result popup";
        EXPECT_EQ(countClient("[lua] button home", static_cast<size_t>(battle)), 1u) << "Return home acted twice";
        home = expectClient("[lua] headquarters on screen at", static_cast<size_t>(close));
        ASSERT_GE(home, 0);
        apart();
    }
}

// The client starts while the game server is away: nothing answers its first request.
class PlayTestServerAwayAtStart : public PlayTest {
protected:
    void SetUp() override {
        serverAwayAtStart = true;
        PlayTest::SetUp();
    }
};

// The local game server is away at the client's start and stops at each later phase of a game, coming back on the
// same port, all in one run of the client: at start-up, in the own base (for an attack and for an upgrade), while an
// attack loads, in a battle, on the result popup and at the client's shutdown. Each time the client shows the alert
// about it, and once the alert's OK is pressed with the server back, the own base stands again, sound: loaded afresh
// from the server (its headquarters and Attack on screen, no alert left over it, the HUD's bar with the player's
// figures rather than zeros), with no crash and no script error in the whole run (TearDown). After the start-up's
// loss the define service is asked again, so the build label comes as after a normal start; OK's double click acts
// once, its second click opening nothing on the reloaded base.
TEST_F(PlayTestServerAwayAtStart, AServerLossAtEachPhaseShowsTheAlertAndTheBaseComesBack) {
    {
        SCOPED_TRACE("start-up");
        const int32_t alert = expectClient("Alert '");
        ASSERT_GE(alert, 0) << "no alert";
        EXPECT_TRUE(waitForColor(kAlertX, kAlertY, kAlertColor)) << "no alert drawn";
        frame("loss_start-up");
        ASSERT_TRUE(startServer(serverPort)) << "the game server did not start again";
        ASSERT_TRUE(doubleClick(kAlertOkX, kAlertOkY, 400));
        EXPECT_GE(server->waitForLine("GET api/get", kStep), 0) << "the define service was not asked again";
        const int32_t home = expectClient("[lua] headquarters on screen at", static_cast<size_t>(alert));
        ASSERT_GE(home, 0);
        int32_t hqX = 0, hqY = 0;
        ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(home)), "at", hqX, hqY));
        EXPECT_TRUE(waitForBase(hqX, hqY)) << "no base or no Attack button drawn after the reload";
        EXPECT_TRUE(waitForOtherColor(kAlertX, kAlertY, kAlertColor)) << "an alert over the reloaded base";
        EXPECT_TRUE(labelDrawn()) << "no build label after the recovery";
        frame("back_start-up");
        apart();
        EXPECT_EQ(countClient("[lua] panel shown", static_cast<size_t>(alert)), 0u) << "OK's second click acted";
    }
    size_t from = client->lineCount();

    // The own base: Attack asks the server while it is away.
    ASSERT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
    server->stop(seconds(10));
    apart();
    ASSERT_TRUE(screen->click(kAttackX, kButtonY));
    recoverFromLoss("own base", from);

    // An upgrade in the own base while the server is away: the alert; its OK with the server still away brings the
    // alert again; with the server back, the reloaded headquarters is not upgrading, as the server never heard of it,
    // so its Upgrade starts it again.
    from = client->lineCount();
    int32_t hq = lastClient("[lua] headquarters on screen at");
    ASSERT_GE(hq, 0);
    int32_t hqX = 0, hqY = 0;
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(hq)), "at", hqX, hqY));
    server->stop(seconds(10));
    apart();
    ASSERT_TRUE(screen->click(hqX, hqY));
    ASSERT_GE(expectClient("[lua] panel shown: Headquarters", from), 0);
    ASSERT_TRUE(waitForColor(kPanelX, kPanelY, kPanelColor)) << "no panel drawn";
    apart();
    ASSERT_TRUE(screen->click(kUpgradeX, kUpgradeY));
    ASSERT_GE(expectClient("[lua] upgrade started headquarters", from), 0);
    const int32_t firstAlert = expectClient("Alert '", from);
    ASSERT_GE(firstAlert, 0);
    ASSERT_TRUE(waitForColor(kAlertX, kAlertY, kAlertColor)) << "no alert drawn";
    ASSERT_TRUE(screen->click(kAlertOkX, kAlertOkY));
    recoverFromLoss("upgrade", static_cast<size_t>(firstAlert) + 1);
    hq = lastClient("[lua] headquarters on screen at");
    ASSERT_GT(hq, firstAlert);
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(hq)), "at", hqX, hqY));
    from = client->lineCount();
    apart();
    ASSERT_TRUE(screen->click(hqX, hqY));
    ASSERT_GE(expectClient("[lua] panel shown: Headquarters", from), 0);
    ASSERT_TRUE(waitForColor(kPanelX, kPanelY, kPanelColor)) << "no panel drawn";
    apart();
    ASSERT_TRUE(screen->click(kUpgradeX, kUpgradeY));
    ASSERT_GE(expectClient("[lua] upgrade started headquarters", from), 0) << "the lost upgrade shown after the reload";
    ASSERT_TRUE(screen->xdotool("key Escape"));
    ASSERT_GE(expectClient("[lua] back: panel closed", from), 0);

    // An attack while it loads: the attacked base, already answered, loads without the server; the player's first
    // drop, which asks the server to begin the battle, brings the alert.
    from = client->lineCount();
    ASSERT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
    apart();
    ASSERT_TRUE(screen->click(kAttackX, kButtonY));
    ASSERT_GE(server->waitForLine("attack base sent", kStep), 0);
    server->stop(seconds(10));
    const int32_t loaded = expectClient("[lua] drop point at", from);
    ASSERT_GE(loaded, 0);
    int32_t dropX = 0, dropY = 0;
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(loaded)), "at", dropX, dropY));
    ASSERT_TRUE(screen->click(dropX, dropY));
    recoverFromLoss("attack loading", from);

    // A battle, and its result popup.
    for (const bool onResult : {false, true}) {
        from = client->lineCount();
        ASSERT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
        apart();
        ASSERT_TRUE(screen->click(kAttackX, kButtonY));
        const int32_t attack = expectClient("[lua] drop point at", from);
        ASSERT_GE(attack, 0);
        ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(attack)), "at", dropX, dropY));
        ASSERT_TRUE(screen->click(dropX, dropY));
        ASSERT_GE(expectClient("[lua] battle started", static_cast<size_t>(attack)), 0);
        if (onResult) {
            apart();
            ASSERT_TRUE(screen->click(kHomeX, kHomeY));
            ASSERT_GE(expectClient("[lua] battle result shown", static_cast<size_t>(attack)), 0);
        }
        server->stop(seconds(10));
        apart();
        ASSERT_TRUE(onResult ? screen->click(kResultCloseX, kResultCloseY) : screen->click(kHomeX, kHomeY));
        recoverFromLoss(onResult ? "result popup" : "battle", from);
    }

    // Shutdown: the server goes, then the client is closed (TearDown counts its script errors).
    server->stop(seconds(10));
    const int status = client->stop(seconds(60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Quitting in the middle of a battle, shots in flight: the battle's teardown runs with the scene's, so the client
// ends cleanly with no picture left behind (the checks of every run follow in TearDown).
TEST_F(PlayTest, QuittingInABattleLeavesNoPictureBehind) {
    ASSERT_GE(expectClient("[lua] headquarters on screen at"), 0);
    EXPECT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
    ASSERT_TRUE(screen->click(kAttackX, kButtonY));
    const int32_t attack = expectClient("[lua] drop point at");
    ASSERT_GE(attack, 0);
    int32_t dropX = 0, dropY = 0;
    ASSERT_TRUE(pointAfter(client->line(static_cast<size_t>(attack)), "at", dropX, dropY));
    ASSERT_TRUE(screen->click(dropX, dropY));
    ASSERT_GE(expectClient("[lua] battle started", static_cast<size_t>(attack)), 0);
    for (int32_t i = 0; i < kDrops; ++i) ASSERT_TRUE(screen->click(dropX + 12 * i, dropY));
    ASSERT_GE(expectClient("[lua] tower fired", static_cast<size_t>(attack)), 0);
    const int status = client->stop(seconds(60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(countClient("MemoryPool"), 0u);
}

// A window made smaller (800 x 600, then 320 x 240) reaches the engine as a new screen size: the HUD lays itself out
// again, with Attack at the new bottom right and, in the attack, Return home at the new bottom left. The build label,
// which wraps into more lines on a narrow screen, stays under the buttons: Attack's face shows whole below its text.
TEST_F(PlayTest, AResizedWindowLaysTheHUDOutAgain) {
    ASSERT_GE(expectClient("[lua] headquarters on screen at"), 0);
    EXPECT_TRUE(waitForColor(kAttackFaceX, kFaceY, kRedButton)) << "no Attack button";
    int32_t width = kWidth;
    int32_t height = kHeight;
    size_t before = 0;
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{320, 240}}) {
        width = w;
        height = h;
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        SCOPED_TRACE(size);
        before = client->lineCount();
        ASSERT_TRUE(screen->xdotool("search --sync --name '^ZEV$' windowsize %1 " + std::to_string(w) + " " +
                                    std::to_string(h)));
        ASSERT_GE(expectClient("[lua] HUD laid out for " + size, before), 0);
        const auto measure = [width, height](int32_t value) { return hudMeasure(value, width, height); };
        const int32_t edge = measure(16);
        EXPECT_TRUE(waitForColor(w - edge - measure(10), h - edge - measure(10), kRedButton)) << "no Attack";
        EXPECT_TRUE(waitForColor(w - 8, 20, kTopBarColor)) << "no top bar to the right edge";
        const XScreen::Frame shown = frame("resized_base_" + std::to_string(w));
        // The face's band between its text and its lower edge (ui/HUD_page.lua: 170 x 60, 16 from the edges).
        for (int32_t y = h - edge - measure(14); y < h - edge - measure(4); y += 2)
            for (int32_t x = w - edge - measure(170) + measure(8); x < w - edge - measure(8); x += 2)
                EXPECT_TRUE(near(shown.at(x, y), kRedButton)) << "something over Attack at " << x << " " << y;
    }
    const auto measure = [width, height](int32_t value) { return hudMeasure(value, width, height); };
    ASSERT_TRUE(screen->click(width - measure(16) - measure(85), height - measure(16) - measure(30)));
    ASSERT_GE(expectClient("[lua] drop point at", before), 0);
    EXPECT_TRUE(waitForColor(measure(16) + measure(10), height - measure(40) - measure(10), kBlueButton))
        << "no Return home";
    frame("resized_attack");
}

// The tips popup's Next closes the popup and opens it again on the next tip, from the popup's own button: each new
// popup stands alone on top and takes the next click; Close leaves the HUD, which still takes taps.
TEST_F(PlayTest, TipsNextReopensThePopupAndCloseLeavesTheHUD) {
    ASSERT_GE(expectClient("[lua] headquarters on screen at"), 0);
    EXPECT_TRUE(waitForColor(kWidth - 8, 20, kTopBarColor)) << "no HUD drawn";
    EXPECT_TRUE(waitForColor(kAttackFaceX, kTipsFaceY, kBlueButton)) << "no Tips button";
    ASSERT_TRUE(screen->click(kTipsX, kTipsY));
    int32_t ready = expectClient("[lua] tip ready 1");
    ASSERT_GE(ready, 0);
    EXPECT_TRUE(waitForColor(kTipBoxX, kTipBoxY, kPanelColor)) << "no tips popup drawn";
    for (int32_t tip : {2, 3}) {
        apart();
        ASSERT_TRUE(screen->click(kTipNextX, kTipButtonY));
        ready = expectClient("[lua] tip ready " + std::to_string(tip), static_cast<size_t>(ready) + 1);
        ASSERT_GE(ready, 0);
    }
    EXPECT_TRUE(waitForColor(kTipBoxX, kTipBoxY, kPanelColor)) << "the reopened popup is drawn";
    frame("tips_3");
    apart();
    ASSERT_TRUE(screen->click(kTipCloseX, kTipButtonY));
    EXPECT_TRUE(waitForOtherColor(kTipBoxX, kTipBoxY, kPanelColor)) << "the popup stays after Close";
    frame("tips_closed");
    apart();
    ASSERT_TRUE(screen->click(kTipsX, kTipsY));
    ready = expectClient("[lua] tip ready 3", static_cast<size_t>(ready) + 1);
    ASSERT_GE(ready, 0) << "the HUD takes taps again";
    EXPECT_TRUE(waitForColor(kTipBoxX, kTipBoxY, kPanelColor)) << "no tips popup drawn";
    // The back key (Escape) closes the popup too.
    ASSERT_TRUE(screen->xdotool("key Escape"));
    EXPECT_TRUE(waitForOtherColor(kTipBoxX, kTipBoxY, kPanelColor)) << "the popup stays after Escape";
    frame("tips_escaped");
}

}  // namespace
}  // namespace play_test
