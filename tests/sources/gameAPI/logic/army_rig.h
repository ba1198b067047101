#pragma once

// The army tests' base: an own base with filled storages, drone pods, a star port, an academy and a tech
// centre, and small helpers over the sample unit and technology documents.

#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {

constexpr uint32_t kPortUID = 40;
constexpr uint32_t kSecondPortUID = 41;
constexpr uint32_t kAcademyUID = 42;
constexpr uint32_t kTechCenterUID = 44;
constexpr uint32_t kStored = 20000;

class ArmyTest : public StarBaseTest {
protected:
    // Own mode, headquarters 5, two titan and two energy storages holding kStored each, `pods` drone pods,
    // a level-4 star port, a level-3 academy and a level-3 tech centre.
    static ProfileData armyBase(uint32_t pods = 2) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        auto* base = answer.mutable_star_base();
        base->clear_builds();
        base->set_last_object_uid(500);
        builder::addBuild(answer, Building::btHeadquarters, 1, 5, 38, 38);
        for (uint32_t i = 0; i < pods; ++i) builder::addBuild(answer, Building::btDronPod, 10 + i, 1, 20 + 3 * i, 60);
        for (uint32_t i = 0; i < 2; ++i) {
            builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20 + i, 4, 10 + 7 * i, 10),
                               game_logic::resources::TITAN, kStored);
            builder::addStored(builder::addBuild(answer, Building::btEnergyStorage, 22 + i, 4, 10 + 7 * i, 18),
                               game_logic::resources::ENERGY, kStored);
        }
        builder::addBuild(answer, Building::btStarPort, kPortUID, 4, 26, 26);
        builder::addBuild(answer, Building::btAcademy, kAcademyUID, 3, 44, 26);
        builder::addBuild(answer, Building::btTechCenter, kTechCenterUID, 3, 52, 26);
        return answer;
    }

    template <typename T>
    static T* building(StarBase* base, uint32_t uid) {
        return dynamic_cast<T*>(base->getBuildingByUID(static_cast<int32_t>(uid)));
    }

    // The drones' research bonuses for the given number of drones.
    static void setDroneResearchBonus(int32_t drones, int32_t costPercent, int32_t timePercent) {
        plist::Elem entry = plist::Elem(config::get(ctAdvisorPremium)).getElem("drones").getElemByIndex(drones);
        ASSERT_TRUE(entry.isValid());
        entry.removeElem("units_upgrade_cost_decrease_percent");
        entry.addInt("units_upgrade_cost_decrease_percent", costPercent);
        entry.removeElem("units_upgrade_time_speedup_percent");
        entry.addInt("units_upgrade_time_speedup_percent", timePercent);
    }

    int32_t titan(StarBase* base) { return base->getResource(gameAPI::resources::rtTitan); }
    int32_t energy(StarBase* base) { return base->getResource(gameAPI::resources::rtEnergy); }
};

}  // namespace star_base_test
