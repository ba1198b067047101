// The sample HUD on small screens, drawn on a GL context of the screen's size: in the own base, with the building
// panel, the tips popup, the server's notice, in an attack and with its result, every element shown lies inside the
// screen, the four counters stand side by side in the top bar with their figures drawn, no text fails to fit its
// element, and the attack's drop point lies in the map's free part of the screen, where a tap drops a marine.
// Each frame is saved as PNG beside a failure, and always with $ZEV_SAVE_TEST_IMAGES.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/sources/root/client_screen.h"
#include "tests/support/gl/image.h"
#include "tests/support/log_capture.h"
#include "tools/test_game_server/attack_answers.h"
#include "tools/test_game_server/star_base_answers.h"

namespace {

namespace fs = std::filesystem;
using support::GameServer;

constexpr const char* kAttackSearch = "proto_gs_api/star_base/attack/search";

struct ScreenSize {
    int32_t width;
    int32_t height;
};

struct Rect {
    float left, top, right, bottom;
};

Rect rectOf(const UIElement& element) {
    const Vec2 corner = element.getGlobalPositionLT();
    const Vec2 size = element.getSize();
    return {corner.x, corner.y, corner.x + size.x, corner.y + size.y};
}

class SmallScreenTest : public session_test::SessionRig, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        const fs::path textures = fs::path(ZEV_TEST_SOURCE_DIR) / "data" / "textures";
        if (fs::exists(textures))
            fs::copy(textures, storage->pathOf(file::stData, "textures"), fs::copy_options::recursive);
        ASSERT_TRUE(screen.start(*storage));
        events.listen({EVENT_STAR_BASE_SCENE_LOADED});
        const support::RecordedRequest anyRequest;
        server.setAnswer("proto_gs_api/news/state", GameServer::success(""));
        server.setAnswer(kAttackSearch, test_game_server::attackBaseAnswer(anyRequest));
        test_game_server::addAttackAnswers(server);
        server.setAnswer(session_test::kOwnerEnter, test_game_server::ownBaseAnswer(anyRequest));
        server.setAnswer(session_test::kOwnerActions, GameServer::success(""));
    }
    void TearDown() override {
        root::shutdown();
        SessionRig::TearDown();
        screen.stop();
    }

    // Runs the action with the log captured into `log`, and answers whether it succeeded.
    bool logged(const std::function<bool()>& action) {
        bool done = false;
        log += support::logOf([&] { done = action(); });
        return done;
    }
    // Runs a chunk of script in the client's script state, as its buttons do.
    bool run(const char* code) {
        return logged([code] {
            lua_State* L = luaZev::getLuaState();
            if (luaL_dostring(L, code) == 0) return true;
            std::printf("script failed: %s\n", lua_tostring(L, -1));
            return false;
        });
    }
    bool sceneLoadedAfter(const std::function<void()>& request) {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        return logged([&] {
            request();
            return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
        });
    }
    static UIElement* hud(const char* path) {
        UIElement* root = UIElement::getScreen()->getChild("HUDRoot");
        return root ? root->getChildByPath(path) : nullptr;
    }
    static const Sprite* textSprite(UIElement* element) {
        return element && element->hasProp<UIPText>() ? element->getOrAddProp<UIPText>()->getTextSprite() : nullptr;
    }

    // Every shown element of the pages' trees and every text drawn in them lies inside the screen.
    void expectInsideTheScreen(UIElement& element, const std::string& path) {
        if (!element.isVisible()) return;
        const Rect rect = rectOf(element);
        const float w = float(GetParam().width);
        const float h = float(GetParam().height);
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= w && rect.bottom <= h)
            << path << " lies at " << rect.left << ", " << rect.top << " - " << rect.right << ", " << rect.bottom;
        if (const Sprite* text = textSprite(&element); text && text->isVisible()) {
            EXPECT_TRUE(text->getX() >= 0 && text->getY() >= 0 && text->getX() + text->getWidth() <= w &&
                        text->getY() + text->getHeight() <= h)
                << "the text of " << path << " lies at " << text->getX() << ", " << text->getY();
        }
        for (UIElement* child = element.getFirstChild(); child; child = child->getNext())
            expectInsideTheScreen(*child, path + "." + child->getCharName());
    }

    // Draws the frame and looks at it; saves it when the look failed (or always when asked to).
    void look(const std::string& step) {
        const bool failedBefore = HasFailure();
        support::Image frame;
        logged([&] {
            frame = screen.gl.drawFrame();
            return true;
        });
        EXPECT_EQ(log.find("Could not render text"), std::string::npos) << log;
        log.clear();
        for (UIElement* page = UIElement::getScreen()->getFirstChild(); page; page = page->getNext()) {
            const std::string name = page->getCharName();
            if (name == "HUDRoot" || name == "TipsRoot") expectInsideTheScreen(*page, name);
        }
        const bool failed = HasFailure() && !failedBefore;
        if (failed || std::getenv("ZEV_SAVE_TEST_IMAGES")) {
            const std::string name =
                std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "_" + step;
            const std::string file = support::imageFolder() + "/small_screen_" + name + ".png";
            fs::create_directories(support::imageFolder());
            EXPECT_TRUE(support::savePng(frame, file));
            if (failed) ADD_FAILURE() << "the frame: " << file;
        }
    }

    std::string log;

    root_test::ClientScreen screen{GetParam().width, GetParam().height};
};

TEST_P(SmallScreenTest, TheHudLiesWholeOnTheScreen) {
    ASSERT_TRUE(root::init());
    ASSERT_TRUE(sceneLoadedAfter([] { root::start(); })) << log;
    ASSERT_TRUE(logged([] { return pumpUntil([] { return textSprite(hud("top.exp.value")) != nullptr; }); })) << log;

    // The counters: in the top bar, none over another, each with its figure drawn.
    look("own_base");
    const Rect bar = rectOf(*hud("top"));
    std::vector<Rect> counters;
    for (const char* name : {"titan", "energy", "crystals", "exp"}) {
        SCOPED_TRACE(name);
        UIElement* counter = hud((std::string("top.") + name).c_str());
        ASSERT_NE(counter, nullptr);
        const Rect rect = rectOf(*counter);
        EXPECT_TRUE(rect.left >= bar.left && rect.top >= bar.top && rect.bottom <= bar.bottom &&
                    rect.right <= bar.right);
        for (const Rect& other : counters)
            EXPECT_TRUE(rect.left >= other.right || rect.right <= other.left || rect.top >= other.bottom ||
                        rect.bottom <= other.top);
        counters.push_back(rect);
        const Sprite* figure = textSprite(counter->getChild("value"));
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->isVisible());
        EXPECT_LE(figure->getX() + figure->getWidth(), rect.right);
    }

    ASSERT_TRUE(run("for _, building in pairs(Scene.byUid) do\n"
                    "  if building.kind == 'headquarters' then HUD.showBuildingPanel(building) end\n"
                    "end"))
        << log;
    ASSERT_TRUE(hud("panel")->isVisible());
    look("panel");
    ASSERT_TRUE(run("HUD.hideBuildingPanel(nil)"));

    ASSERT_TRUE(run("showPopupFromLUA('scripts/ui/Tips.lua', 20000, false)")) << log;
    ASSERT_TRUE(logged([] { return pumpUntil([] { return page_manager::getNumPopups() == 1; }); }));
    look("tips");
    UIElement* tips = UIElement::getScreen()->getChild("TipsRoot");
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->getChildByPath("box.next"), nullptr);
    EXPECT_LE(rectOf(*tips->getChildByPath("box.next")).right, rectOf(*tips->getChildByPath("box.close")).left);
    // The back key closes the popup once it takes input.
    ASSERT_TRUE(logged([] {
        return pumpUntil([] {
            event::fire(EVENT_BACK_KEY, nullptr);
            return page_manager::getNumPopups() == 0;
        });
    })) << log;

    ASSERT_TRUE(
        run("HUD.showNotice('Maintenance', 'The game server is being updated. Please come back in a few minutes.')"));
    look("notice");
    hud("notice")->setVisible(false);

    // The attack: the battle line whole, the drop point in the map's free part, where a tap drops a marine once the
    // first tap has begun the battle.
    ASSERT_TRUE(sceneLoadedAfter([] { luaL_dostring(luaZev::getLuaState(), "Battle.requestAttack()"); })) << log;
    const std::string loading = log;
    look("attack");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(loading, match, std::regex("drop point at (-?[0-9]+) (-?[0-9]+)"))) << loading;
    const float dropX = std::stof(match[1]);
    const float dropY = std::stof(match[2]);
    const Rect band = rectOf(*hud("battle"));
    const Rect home = rectOf(*hud("home"));
    EXPECT_TRUE(dropX >= 0 && dropX < float(GetParam().width) && dropY >= band.bottom && dropY < home.top)
        << "the drop point lies at " << dropX << ", " << dropY;
    const auto tap = [&] {
        for (const TouchEvent::Kind kind : {TouchEvent::kBegan, TouchEvent::kEnded}) {
            TouchEvent touch{};
            touch.kind = kind;
            touch.numChanged = 1;
            touch.changedPoints[0] = {dropX, dropY};
            touch.numAll = kind == TouchEvent::kBegan ? 1 : 0;
            touch.allPoints[0] = {dropX, dropY};
            event::fire(EVENT_TOUCH, &touch);
        }
    };
    ASSERT_TRUE(logged([&] {
        tap();
        return pumpUntil([] {
            gameAPI::StarBase* base = gameAPI::profile::getStarBase();
            return base && base->getMode() == gameAPI::modeAttack &&
                   base->getAttackInfo().getStatus() == gameAPI::AttackInfo::sBattle;
        });
    })) << log;
    log.clear();
    logged([&] {
        tap();
        return true;
    });
    EXPECT_NE(log.find("unit dropped"), std::string::npos) << log;
    look("battle");

    ASSERT_TRUE(run("HUD.showResult('Victory', 'Destroyed 100%\\nTitan 1200, energy 800')"));
    look("result");
    asserts.take();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallScreenTest, ::testing::Values(ScreenSize{320, 240}, ScreenSize{640, 480}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
