#include "sources/gameplay/input/input_manager.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

bool gPrebuilderMode = false;
bool gBuilderMode = false;
Vec2 gPrebuilderCell(-1.0f, -1.0f);
int32_t gSpawnType = -1;

}  // namespace

namespace input_manager {

void init() {
    gPrebuilderMode = false;
    gBuilderMode = false;
    gPrebuilderCell = Vec2(-1.0f, -1.0f);
    gSpawnType = -1;
}

void shutdown() { init(); }

void update(float) {}

void onTouch(void*) {}

bool isEditorPrebuilderMode() { return gPrebuilderMode; }
bool isEditorBuilderMode() { return gBuilderMode; }

void setEditorPrebuilder(bool on, const Vec2& cell) {
    gPrebuilderMode = on;
    gPrebuilderCell = on ? cell : Vec2(-1.0f, -1.0f);
}

Vec2 editorGetBuildingCell() { return gPrebuilderCell; }

int32_t getSpawnType() { return gSpawnType; }
void setSpawnType(int32_t type) { gSpawnType = type; }

int32_t getSpecialUnitsPlaces(int32_t armyType) {
    int32_t places = 0;
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && armyType >= units::atReinf && armyType <= units::atDailyUnits) {
        const gameAPI::AttackInfo& attack = base->getAttackInfo();
        for (int32_t i = 0; i < attack.getNumUnitGroups(armyType); ++i) {
            const gameAPI::AttackInfo::UnitGroup* group = attack.getUnitGroup(armyType, i);
            places += group->count * units::getUnitPlacesCount(group->type, 1);
        }
    }
    if (places > 0) return places;
    __zev_assert(__FILE__, __LINE__, "!\"Logic error!!!\"");
    return -1;
}

}  // namespace input_manager
