// The scripts make their objects from their own share of each fixed pool: a script that makes objects of one kind in
// a loop is refused at the share with one logged line and the export's failure result, no assertion of a pool, and
// the engine then still makes its own objects of that kind; the share is there again once the script's objects go.
// A page's script holds at most its part of a share: after a page took its part of the UI elements and sprites, the
// engine's tips popup is still built whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/root/root.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/sources/pages/page_rig.h"
#include "tests/support/engine_storage.h"
#include "tests/support/log_capture.h"
#include "tests/support/lua/lua_script.h"

namespace {

using ::testing::HasSubstr;

// Fills the script's share of each object kind from Lua until it is refused, then checks that the
// engine can still make its own and that ending the objects frees the places. Each kind brings its
// Lua code, its share and an engine-side maker, and the parameterized test drives them through
// fill and endAll. The page test does the same for a single page, which is held to a smaller part,
// and then opens the tips popup while that page still keeps everything it took.
struct Kind {
    const char* name;
    // The source is assigned to the global `make`, and the fill loop calls it with its index,
    // which lets named objects get distinct names.
    const char* make;    // a function(i) making one object, nil when refused
    // Relies on the globals `count` and `made` left by the last fill, so it has to run before
    // another fill resets the count.
    const char* endAll;  // ends every object in `made`
    // Kept as a function so that the share is looked up while a test runs, not when the static
    // table is built.
    std::function<luaScriptMemory::PoolShare&()> share;
    // Makes one of the engine's own objects of the kind and ends it again; false when none could be made.
    std::function<bool()> engineMakes;
};

// Looked up at each call, because the material exists only once SetUp has made it.
Material* white() { return Material::get("white"); }

// Both sprite kinds draw on the one Sprite share, through different exports. A scripted game
// sprite also needs a sprite of its own, so the sprite share must not run out before the game
// sprite share does.
const Kind kKinds[] = {
    {"element", "function(i) return UIElement:create('e' .. i, true) end",
     "for i = 1, count do UIElement:remove(made[i]) end", &UIElement::scriptShare,
     [] {
         UIElement* elem = UIElement::create("engine", true);
         UIElement::remove(elem);
         return elem != nullptr;
     }},
    {"sprite", "function() return Sprite:create(white, 1) end", "for i = 1, count do made[i]:destroy() end",
     &Sprite::scriptShare,
     [] {
         Sprite* sprite = Sprite::create(white(), 1);
         if (sprite) sprite->destroy();
         return sprite != nullptr;
     }},
    {"placed sprite", "function() return tools_createSprite('white', 1, Vec2(0, 0)) end",
     "for i = 1, count do tools_destroySprite(made[i]) end", &Sprite::scriptShare,
     [] {
         Sprite* sprite = Sprite::create(white(), 1);
         if (sprite) sprite->destroy();
         return sprite != nullptr;
     }},
    {"game sprite", "function() return GameSprite_createFromSprite(Sprite:create(white, 1)) end",
     "for i = 1, count do GameSprite_remove(made[i]) end", &GameSprite::scriptShare,
     [] {
         GameSprite* gameSprite = GameSprite::create(Sprite::create(white(), 1), gsOwnsSprite, nullptr, -1);
         GameSprite::remove(gameSprite);
         return gameSprite != nullptr;
     }},
    {"game sprite template", "function(i) return GameSpriteTemplate_create('t' .. i, 1) end",
     "for i = 1, count do GameSpriteTemplate_remove(made[i]) end", &GameSpriteTemplate::scriptShare,
     [] {
         GameSpriteTemplate* tmpl = GameSpriteTemplate::create("engine", 1, gsOwnsSprite, -1);
         GameSpriteTemplate::remove(tmpl);
         return tmpl != nullptr;
     }},
};

class ScriptShareTest : public ui_test::UiRig, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        UiRig::SetUp();
        for (const char* step : {"create queues", "GameSprite::init"})
            ASSERT_TRUE(root::testing::runStep(step)) << step;
        game_export::registerAll();
        // The material has to exist before the script below stores it in its global `white`.
        stripes("white", 8, 8, {0xFFFFFFFF});
        luaZev::create(nullptr);
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end white = Material:get('white') made = {}"));
    }
    void TearDown() override {
        // The state closes and the graveyard is swept while the queues and the game sprites are
        // still up; only then are those taken down.
        luaZev::destroy();
        graveyard::sweep();
        for (const char* step : {"empty effect queues", "GameSprite::shutdown", "destroy queues"})
            EXPECT_TRUE(root::testing::runStep(step)) << step;
        UiRig::TearDown();
    }
    static bool run(const std::string& code) { return support::runLua(luaZev::getLuaState(), code); }
    // Reads the number through its text, so std::stoi throws if `count` does not hold one.
    static int count() { return std::stoi(support::evalLua(luaZev::getLuaState(), "count")); }
    // Makes objects of the kind until one is refused, past the pool's whole capacity; the log of it.
    static std::string fill(const Kind& kind) {
        // Defined outside the captured log, which then holds just what the loop causes.
        run(std::string("make = ") + kind.make);
        return support::logOf([] {
            // Storing each object in `made` keeps it reachable, so garbage collection cannot hand
            // places back during the loop. `count` is the last index that succeeded: with 100
            // places, call 101 is refused and it stays 100.
            run("count = 0 for i = 1, 10000 do local o = make(i) if not o then break end count = i made[i] = o end");
        });
    }
    void endAll(const Kind& kind) {
        ASSERT_TRUE(run(kind.endAll));
        // Ending an object in the script may not free its place at once, so a frame and a sweep
        // pass before the share is read.
        vary::update(0.25f);
        graveyard::sweep();
    }
};

TEST_P(ScriptShareTest, AScriptIsRefusedAtItsShareAndTheEngineStillMakesItsOwn) {
    const Kind& kind = GetParam();
    const uint32_t places = kind.share().getPlaces();
    const std::string log = fill(kind);
    // Exact equality also shows that nothing made in SetUp already held a place of this share.
    EXPECT_EQ(count(), static_cast<int>(places));
    EXPECT_EQ(kind.share().getHeld(), places);
    EXPECT_THAT(log, HasSubstr("refused: the scripts hold their share of " + std::to_string(places)));
    // The refusal must come from the share, before the pool itself runs out and reports it.
    EXPECT_EQ(log.find("MemoryPool"), std::string::npos) << log;
    EXPECT_TRUE(asserts.take().empty()) << "no pool ran dry";
    // Runs while the scripts still hold all their places, which shows that the pool is larger than
    // the share.
    EXPECT_TRUE(kind.engineMakes()) << "the engine's own find room";

    endAll(kind);
    EXPECT_EQ(kind.share().getHeld(), 0u) << "the places go with the objects";
    // A second fill proves that the places can really be used again, beyond the counter having
    // returned to zero.
    fill(kind);
    EXPECT_EQ(count(), static_cast<int>(places)) << "the share is there again";
    endAll(kind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptShareTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // "placed sprite" becomes "placed_sprite".
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// A page that makes UI elements and sprites until it is refused, keeping them all.
constexpr const char* kHogPage = R"(
Hog = {}
elements, sprites = {}, {}
function Hog.onCreate(size)
    local white = Material:get('white')
    for i = 1, 10000 do
        local element = UIElement_create('e' .. i, true)
        if not element then break end
        elements[i] = element
    end
    for i = 1, 10000 do
        local sprite = Sprite:create(white, 1)
        if not sprite then break end
        sprites[i] = sprite
    end
    return elements[1]
end
)";

class PageShareTest : public page_test::GUIPageTest {
protected:
    void SetUp() override {
        GUIPageTest::SetUp();
        // ZEV_TEST_SOURCE_DIR must be set, since a path cannot be built from a null pointer. The
        // real Tips scripts and font are copied from there, so the popup under test is the shipped
        // one.
        const std::filesystem::path data = std::filesystem::path(std::getenv("ZEV_TEST_SOURCE_DIR")) / "data";
        for (const char* file : {"scripts/ui/Tips.lua", "scripts/ui/page_builder.lua", "scripts/scene/art.lua",
                                 "fonts/Bender.otf"})
            storage->writeFile(file::stData, file, support::slurp(data / file));
        storage->writeFile(file::stData, "scripts/ui/Hog.lua", kHogPage);
        zev_freetype::init();
        // The popup's labels need this font to get their text sprites.
        ASSERT_TRUE(zev_freetype::loadFont("Bender", "fonts/Bender.otf"));
        stripes("white", 8, 8, {0xFFFFFFFF});
    }
    void TearDown() override {
        // The pages go first, while the font library their texts use is still running.
        GUIPageTest::TearDown();
        zev_freetype::shutdown();
    }
};

TEST_F(PageShareTest, APageHoldsItsPartOfTheSharesAndTheTipsPopupIsStillBuiltWhole) {
    page_manager::gotoPage("GUIPage", [] {
        BasePage::PageInitParams init;
        // Copied without a length check, so the path must fit the fixed buffer. It names the file
        // written in SetUp.
        std::strcpy(init.scriptPath, "scripts/ui/Hog.lua");
        PageParams params;
        params.setRecord(0, init);
        return params;
    }());
    // gotoPage only asks for the page; its onCreate runs in this frame, so the refusals land in
    // this log.
    const std::string hogLog = support::logOf([] { frames(1); });
    ASSERT_NE(page(), nullptr);
    // Builds the page's own refusal text, which names its part and not the whole share.
    const auto refusal = [](const char* what, const luaScriptMemory::PoolShare& share, const char* objects) {
        return std::string(what) + " refused: the page's script holds its part of " +
               std::to_string(share.getPagePart()) + " " + objects;
    };
    EXPECT_THAT(hogLog, HasSubstr(refusal("UIElement.create", UIElement::scriptShare(), "UI elements")));
    EXPECT_THAT(hogLog, HasSubstr(refusal("Sprite.create", Sprite::scriptShare(), "sprites")));
    for (luaScriptMemory::PoolShare* share : {&UIElement::scriptShare(), &Sprite::scriptShare()})
        EXPECT_EQ(share->getHeld(), share->getPagePart()) << "the page is refused at its part";
    // The script's own tables agree with the share's counter, so each place held stands for an
    // object the page received.
    EXPECT_EQ(eval("#elements"), std::to_string(UIElement::scriptShare().getPagePart()));
    EXPECT_EQ(eval("#sprites"), std::to_string(Sprite::scriptShare().getPagePart()));

    run("Log = { info = function() end }");
    const std::string log = support::logOf([] {
        run("showPopupFromLUA('scripts/ui/Tips.lua', 20000, false)");
        frames(1);
    });
    ASSERT_EQ(page_manager::getNumPopups(), 1);
    UIElement* tips = popup(0)->getRoot();
    ASSERT_NE(tips, nullptr);
    // An element can exist while its text was refused, so each label is followed down to its text
    // sprite.
    for (const char* path : {"box.title", "box.tip", "box.next.label", "box.close.label"}) {
        UIElement* element = tips->getChildByPath(path);
        ASSERT_NE(element, nullptr) << path;
        // Checked first, because getOrAddProp would add a missing property and hide its absence.
        ASSERT_TRUE(element->hasProp<UIPText>()) << path;
        EXPECT_NE(element->getOrAddProp<UIPText>()->getTextSprite(), nullptr) << path;
    }
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("MemoryPool"), std::string::npos) << log;
    EXPECT_TRUE(asserts.take().empty()) << "no pool ran dry";

    // The page still holds its full part here, so the rest belongs to the popup: 110 held with a
    // part of 100 leaves 10. It must be read before the page's objects are removed.
    const uint32_t tipsHold = UIElement::scriptShare().getHeld() - UIElement::scriptShare().getPagePart();
    run("for i = 1, #elements do UIElement:remove(elements[i]) end for i = 1, #sprites do sprites[i]:destroy() end");
    frames(1);
    EXPECT_EQ(UIElement::scriptShare().getHeld(), tipsHold) << "the page's places go with its objects";
    // `madeAgain` is global so that the separate eval below can read it.
    run("local again = UIElement_create('again', true) madeAgain = again ~= nil UIElement:remove(again)");
    EXPECT_EQ(eval("madeAgain"), "true") << "the page's part is there again";
}

}  // namespace
