#pragma once

// Technologies on the battle rig: a "technologies" document, an attack base with buildings and modules, map
// objects whose technology logics the test drives from Lua, and the scripts' strike function that records what
// it hears.

#include <string>
#include <tuple>
#include <vector>

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameplay/techs_logic/TechScriptExport.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace battle_test {

// Level 0 of every technology; level 1 differs in duration only.
inline std::string techLevel(float duration) {
    return "<dict><key>duration</key><real>" + std::to_string(duration) +
           "</real><key>radius</key><real>5</real><key>damage</key><real>100</real>"
           "<key>dps</key><real>7</real><key>hps</key><real>4</real><key>shield</key><real>30</real>"
           "<key>capacity</key><integer>10</integer><key>perfomance</key><real>1.5</real>"
           "<key>rates</key><dict><key>towers_rate</key><real>0.5</real><key>storages_rate</key><real>2</real>"
           "<key>groud_units_rate</key><real>1.5</real><key>walls_rate</key><real>0</real></dict></dict>";
}

inline constexpr const char* kStrikePrelude = R"lua(
function inflictDamageToBuildingByUID(uid, amount)
  heard[#heard + 1] = string.format("strike %d %.3f", uid, amount)
end
)lua";

class TechRig : public TowerRig {
protected:
    using Buildings = std::vector<std::tuple<int32_t, uint32_t, int32_t, int32_t>>;

    void SetUp() override {
        TowerRig::SetUp();
        std::string document;
        for (int32_t type = 0; type < techs::numTechTypes; ++type)
            document += std::string("<key>") + techs::getTechName(type) + "</key><array>" + techLevel(10.0f) +
                        techLevel(0.05f) + "</array>";
        star_base_test::setDocument(ctTechnologies, document);
        ASSERT_TRUE(run(kStrikePrelude));
    }

    // An attack base in battle with the buildings and, when given, the player's modules.
    gameAPI::StarBase* techBase(const Buildings& buildings,
                                const game_logic::modules::PlayerModules* modules = nullptr) {
        auto answer = star_base_test::builder::answerForMode(gameAPI::modeAttack);
        for (const auto& [type, uid, x, y] : buildings) star_base_test::builder::addBuild(answer, type, uid, 1, x, y);
        if (modules) *answer.mutable_star_base()->mutable_modules() = *modules;
        gameAPI::StarBase* base = load(std::move(answer));
        EXPECT_NE(base, nullptr);
        if (!base) return nullptr;
        gameAPI::AttackInfo& attack = base->getAttackInfo();
        attack.setStatus(gameAPI::AttackInfo::sGoingToBattle);
        EXPECT_TRUE(attack.startBattle());
        return base;
    }

    // A technology made by the map object's factory from Lua as the global `name`, levelled and placed (corner
    // cell) by the script; the test keeps the answered logic.
    template <class T>
    T* tech(const std::string& kind, const std::string& name, const Vec2& cell, int32_t level = 0) {
        GameLuaObject* owner = object(name, cell);
        const std::string made = name + " = objects['" + name + "'].object:create" + kind + "UpdateLogic()";
        if (!run(made + "\n" + name + ":setLevel(" + std::to_string(level) + ")\n" + name + ":setPosition(Vec2(" +
                 std::to_string(cell.x) + ", " + std::to_string(cell.y) + "))"))
            return nullptr;
        return dynamic_cast<T*>(owner->getUpdateLogic());
    }

    // A plain building logic bound to the base's building.
    BuildingUpdateLogic* building(const std::string& name, const Vec2& cell, int32_t uid) {
        BuildingUpdateLogic* logic = update_logic_export::createBuildingUpdateLogic(object(name, cell));
        logic->setBuildingUID(uid);
        return logic;
    }
    // The strikes heard so far ("strike <uid> <amount>"); taking them clears the record.
    std::vector<std::string> strikes() { return heardOf("strike"); }
    // Steps the logic n times by dt.
    static void steps(UpdateLogic* logic, int32_t n, float dt = GameLuaObject::kFixedStep) {
        for (int32_t i = 0; i < n; ++i) logic->update(dt);
    }
};

}  // namespace battle_test
