/*
 * Answers both calls with null, so callers must cope without a hero.
 */
#include "sources/gameplay/hero3d/hero3d.h"

namespace hero3d {

Entity* createHero() { return nullptr; }

plist::Element* getHeroInfo() { return nullptr; }

}  // namespace hero3d
