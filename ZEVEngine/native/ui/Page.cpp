/*
 * Loads and unloads the material atlases a page lists and takes the page's name from its creator.
 */
#include "ZEVEngine/native/ui/Page.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/PagePrerequisites.h"

const char* Page::getName() const { return mCreator ? mCreator->getName() : ""; }

void Page::loadAtlases() {
    const char* const* atlases = getAtlases();
    // The null test is part of the loop condition, so a page without a list loads nothing whatever
    // count it reports.
    for (int32_t i = 0; atlases && i < getNumAtlases(); ++i) {
        const bool res = Material::loadAtlas(atlases[i], getTexturesFolder(), file::stData);
        ZEV_ASSERT(res);
    }
}

void Page::unloadAtlases() {
    const char* const* atlases = getAtlases();
    for (int32_t i = 0; atlases && i < getNumAtlases(); ++i) Material::unloadAtlas(atlases[i]);
}
