// A script called in the middle of a splash ends a logic and makes a new one from storage handed out most recently
// freed first: the ended one's storage is not handed out before the frame's end, and the splash leaves the
// newcomer alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;

const Vec2 kSplashCell(26.0f, 20.0f);

// Storage handed out most recently freed first, as a pool does: a logic made right after another ended takes
// its address.
struct FreedBlock {
    void* block;
    size_t size;
};
std::vector<FreedBlock> gFreed;

void* takeStorage(size_t size) {
    for (auto it = gFreed.rbegin(); it != gFreed.rend(); ++it) {
        if (it->size != size) continue;
        void* block = it->block;
        gFreed.erase(std::next(it).base());
        return block;
    }
    return ::operator new(size);
}

void releaseStorage() {
    for (const FreedBlock& freed : gFreed) ::operator delete(freed.block);
    gFreed.clear();
}

template <class Logic>
struct Reused final : Logic {
    using Logic::Logic;
    static void* operator new(size_t size) { return takeStorage(size); }
    static void operator delete(void* block, size_t size) { gFreed.push_back({block, size}); }
};

struct Case {
    const char* name;
    bool buildings;
    // Lua that arms the ending; `replace(name)` ends that object and makes "newcomer" in its place.
    const char* ending;
    const char* ended;
    const char* spared;
};

const Case kCases[] = {
    {"UnitSplashReportEndsTheVisitedUnit", false, R"lua(
       objects.u.answers.receiveDamage = function() armed = true end
       function onAnalyticsReceiveDamage() if armed then armed = false replace("a") end end
     )lua", "a", "b"},
    {"UnitSplashDamageEndsTheNextUnit", false,
     R"lua(objects.a.answers.receiveDamage = function() replace("b") end)lua", "b", "a"},
    {"BuildingSplashReportEndsTheVisitedBuilding", true, R"lua(
       objects.mine.answers.receiveDamage = function() armed = true end
       function onAnalyticsReceiveDamage() if armed then armed = false replace("a") end end
     )lua", "a", "b"},
    {"BuildingSplashDamageEndsTheNextBuilding", true,
     R"lua(objects.a.answers.receiveDamage = function() replace("b") end)lua", "b", "a"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReusedAddressTest : public TowerRig, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TowerRig::SetUp();
        sTest = this;
        lua_register(L(), "makeNewcomer", &makeNewcomer);
        ASSERT_TRUE(run(R"lua(
          function replace(name)
            objects[name].object:removeSelf()
            objects[name].object = nil
            makeNewcomer()
          end
        )lua"));
    }
    void TearDown() override {
        TowerRig::TearDown();
        releaseStorage();
        sTest = nullptr;
    }

    UpdateLogic* splashTarget(const std::string& name, const Vec2& cell) {
        if (!GetParam().buildings) return unit<Reused<UnitUpdateLogic>>(name, cell);
        return scene_object_export::createUpdateLogic<Reused<BuildingUpdateLogic>>(object(name, cell));
    }
    static int makeNewcomer(lua_State*) {
        sTest->mNewcomer = sTest->splashTarget("newcomer", kSplashCell);
        return 0;
    }

    static ReusedAddressTest* sTest;
    UpdateLogic* mNewcomer = nullptr;
};

ReusedAddressTest* ReusedAddressTest::sTest = nullptr;

TEST_P(ReusedAddressTest, TheNewcomerAtTheEndedAddressIsNotSplashed) {
    const Case& c = GetParam();
    attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    auto* salvo = tower(&tower_export::createMultiRocketUpdateLogic, "salvo", {20, 20});
    salvo->setTimeToTarget(0.01f);
    salvo->setSplashRange(3.0f);
    salvo->setPrepareForAttackState(1);
    salvo->setPrepareForAttackState(2);
    if (c.buildings) {
        salvo->addHacking(5.0f, 1.0f);
        static_cast<BuildingUpdateLogic*>(splashTarget("mine", {25, 20}))->setBuildingUID(11);
    } else {
        splashTarget("u", {25, 20});
    }
    const UpdateLogic* a = splashTarget("a", kSplashCell);
    const UpdateLogic* b = splashTarget("b", kSplashCell);
    const UpdateLogic* ended = std::string(c.ended) == "a" ? a : b;
    ASSERT_TRUE(run(c.ending));
    heard();
    for (int i = 0; i < 30 && !mNewcomer; ++i) salvo->update(0.02f);
    ASSERT_NE(mNewcomer, nullptr);
    // The ended logic's storage goes back only at the graveyard's sweep, after the frame: no newcomer of the
    // frame can take its address.
    EXPECT_NE(mNewcomer, ended) << "an ended logic's address was reused within the frame";
    const std::vector<std::string> lines = heard();
    const auto damaged = [&](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(name + " receiveDamage ", 0) == 0;
        });
    };
    EXPECT_EQ(damaged("newcomer"), 0) << "listed after the splash began";
    EXPECT_EQ(damaged(c.spared), 1);
}

INSTANTIATE_TEST_SUITE_P(Splashes, ReusedAddressTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
