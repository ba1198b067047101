#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

class Entity;

// The 3D hero display. Hero models are loaded nowhere yet: no entity is made and the model has no settings.
namespace hero3d {

// A new hero entity with its attached children; null while no hero model is loaded.
Entity* createHero();
// The module's settings element; none while no model is loaded.
plist::Element* getHeroInfo();

}  // namespace hero3d
