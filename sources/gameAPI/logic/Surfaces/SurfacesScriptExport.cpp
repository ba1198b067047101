/*
 * Registers the Surfaces class and its enum values for the scripts. Queries are bound straight to
 * the class, while the two calls that change something go through local wrappers that drop the
 * result. A script therefore learns of a refusal by asking again, for example with isPurchased.
 */
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace surfaces_export {

namespace {

using gameAPI::Surfaces;

// The script sees no answer from these two.
void purchase(Surfaces* surfaces, int32_t type) { surfaces->purchase(type); }
void setCurrentSurfaceType(Surfaces* surfaces, int32_t type) { surfaces->setCurrentSurfaceType(type); }

}  // namespace

void registerAll() {
    // The unqualified purchase and setCurrentSurfaceType in this table are the wrappers above, not
    // the methods of Surfaces.
    luaExportClass<Surfaces>({
        {"canPurchase", luaMethod<&Surfaces::canPurchase>},
        {"isPurchased", luaMethod<&Surfaces::isPurchased>},
        {"purchase", luaMethod<&purchase>},
        {"canSetSurface", luaMethod<&Surfaces::canSetSurface>},
        {"getCurrentSurfaceType", luaMethod<&Surfaces::getCurrentSurfaceType>},
        {"setCurrentSurfaceType", luaMethod<&setCurrentSurfaceType>},
        {"getTypeName", luaStaticMethod<Surfaces, &Surfaces::getTypeName>},
        {"getTypeByName", luaStaticMethod<Surfaces, &Surfaces::getTypeByName>},
        {"getInfo_costCrystalsCount", luaStaticMethod<Surfaces, &Surfaces::getInfo_costCrystalsCount>},
    });
    // numSurfaces is exported too, so a script can walk the types from 0 up to it.
    luaExportConstants("Surfaces", {
                                       {"surfaceDefault", Surfaces::surfaceDefault},
                                       {"surfaceCrystals", Surfaces::surfaceCrystals},
                                       {"surfaceWinter", Surfaces::surfaceWinter},
                                       {"surfaceLava", Surfaces::surfaceLava},
                                       {"numSurfaces", Surfaces::numSurfaces},
                                   });
}

}  // namespace surfaces_export
