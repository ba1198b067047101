// Exception reports: their titles by message form, and the reports the game server receives when they are on.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/game_analytics.h"
#include "sources/gameAPI/protocol/proto/analytics.pb.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace {

std::string titleOf(const char* category, const std::string& message, bool scriptError) {
    char title[1024];
    game_analytics::formatTitle(category, message.c_str(), scriptError, title, sizeof(title));
    return title;
}

// The CRC covers the characters without the terminating zero and is printed in decimal, as it
// appears in the titles.
std::string crcOf(const std::string& message) {
    return std::to_string(getCRC32(message.data(), static_cast<int32_t>(message.size())));
}

TEST(GameAnalyticsTitleTest, TitlesNameTheScriptPlaceAndTheMessagesCRC) {
    struct Case {
        const char* category;
        std::string message;
        bool scriptError;
        std::string place;  // between the category and the CRC
    };
    // The form [string "..."] keeps the whole path and gains ".lua" when it is missing. A place
    // found in a stack traceback keeps the file name alone. Without a recognisable place, or when
    // the message is not a script error, the title goes straight from category to CRC, even if a
    // file and line are in the text.
    const Case cases[] = {
        {"Lua Error", "[string \"scripts/ui/HUD\"]:12: attempt to index a nil value", true, " [scripts/ui/HUD.lua:12]"},
        {"Lua Error", "[string \"scripts/GameLogic.lua\"]:7: boom", true, " [scripts/GameLogic.lua:7]"},
        {"Lua Error", "error\nstack traceback:\n\t[ scripts/ui/Popup.lua ]:33: in function", true, " [Popup.lua:33]"},
        {"Lua Error", "attempt to call a nil value", true, ""},
        {"Lua Error", "quotes \"\" with nothing between", true, ""},
        {"plist_load", "game.cpp:12, \"configs/x.plist\" broken", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleOf(c.category, c.message, c.scriptError),
                  std::string(c.category) + c.place + " " + crcOf(c.message))
            << c.message;
}

class GameAnalyticsTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        game_analytics::init();
    }
    void TearDown() override {
        game_analytics::shutdown();
        SessionRig::TearDown();
    }
    // Reloads the configuration with reports on or off.
    void setReportsOn(bool on) {
        // The stages after this one are taken down and started again below, so the edited file is
        // read anew.
        stopAfter("purchase::init");
        const std::string path = "configs/config.plist";
        std::string text = storage->readFile(file::stData, path);
        // Either current value matches, so this can switch both ways. If the key were absent, the
        // text would go back unchanged.
        text = std::regex_replace(text, std::regex("<key>handle_errors</key>\\s*<(true|false)/>"),
                                  std::string("<key>handle_errors</key><") + (on ? "true" : "false") + "/>");
        storage->writeFile(file::stData, path, text);
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(startThrough("luaZev::init"));
    }
    // The list is rebuilt from all recorded requests on each call, so it can be polled while
    // pumping.
    std::vector<analytics::ExceptionEvent> reports() const {
        std::vector<analytics::ExceptionEvent> found;
        for (const support::RecordedRequest& request : requestsTo("proto_gs_api/analytics/track_exception")) {
            for (const gs_protocol::KeyValue& item : request.envelope.args()) {
                analytics::ExceptionEvent event;
                if (item.key() == "proto_data" && event.ParseFromString(item.value())) found.push_back(event);
            }
        }
        return found;
    }
};

TEST_F(GameAnalyticsTest, ReportsGoOutOnlyWhenSwitchedOnAndARepeatOnlyOnce) {
    game_analytics::trackException("Lua Error", "first", true);
    // The wait gives a report sent by mistake time to arrive before the list is checked.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(reports().empty()) << "off by default";

    setReportsOn(true);
    // Only a message equal to the one just before it is dropped, so these four give first, second,
    // first. The "first" tracked while reports were off does not suppress the one here.
    for (const char* message : {"first", "first", "second", "first"})
        game_analytics::trackException("Lua Error", message, true);
    ASSERT_TRUE(pumpUntil([this] { return reports().size() >= 3; }));
    // A fourth report would arrive in this extra time and fail the exact count.
    pumpFor(std::chrono::milliseconds(100));
    const std::vector<analytics::ExceptionEvent> sent = reports();
    ASSERT_EQ(sent.size(), 3u) << "the repeat without another message in between is dropped";
    EXPECT_EQ(sent[0].title(), "Lua Error " + crcOf("first"));
    ASSERT_EQ(sent[0].kwargs_size(), 1);
    EXPECT_EQ(sent[0].kwargs(0).key(), "msg");
    EXPECT_EQ(sent[0].kwargs(0).string_value(), "first");
    EXPECT_EQ(sent[1].kwargs(0).string_value(), "second");

    game_analytics::trackException("Lua Error", "", true);
    EXPECT_EQ(asserts.take().size(), 1u) << "an empty message is refused";
}

}  // namespace
