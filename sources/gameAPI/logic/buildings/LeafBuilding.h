#pragma once

#include "sources/gameAPI/logic/buildings/Building.h"

// A building class that adds nothing to its base class but its type.
#define ZEV_LEAF_BUILDING(Name, Base, Type)                                          \
    class Name : public Base {                                                       \
    public:                                                                          \
        Name(int32_t uid, StarBase* starBase) : Base(uid, starBase) {}               \
        BuildingType getBuildingType() const override { return Type; }              \
    }
