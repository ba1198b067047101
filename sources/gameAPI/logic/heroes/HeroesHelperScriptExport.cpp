/*
 * Publishes free functions of gameAPI::heroes to Lua as static methods of the script class
 * HeroesHelper. The class is an empty tag: it gives the table a name on the script side, and the
 * work is done by the functions themselves.
 */
#include "sources/gameAPI/logic/heroes/HeroesHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"

namespace {

namespace heroes = gameAPI::heroes;

// The functions belong to no class, so the script class they appear under has to be given here; a
// table row then names its function alone, and the binding is fixed when the code is compiled.
template <auto Fn>
constexpr auto row = luaStaticMethod<HeroesHelper, Fn>;

}  // namespace

namespace heroes_helper_export {

void registerAll() {
    luaExportClass<HeroesHelper>({
        {"getHeroName", row<&heroes::getHeroName>},
        {"getHeroType", row<&heroes::getHeroType>},
        {"getHeroHealth", row<&heroes::getHeroHealth>},
        {"getHeroSpeed", row<&heroes::getHeroSpeed>},
        {"getHeroRange", row<&heroes::getHeroRange>},
        {"getHeroDPS", row<&heroes::getHeroDPS>},
        {"getHeroAttackSpeed", row<&heroes::getHeroAttackSpeed>},
        {"getHeroSplashSize", row<&heroes::getHeroSplashSize>},
        {"getHeroTargetType", row<&heroes::getHeroTargetType>},
        {"getHeroPriorityTargetType", row<&heroes::getHeroPriorityTargetType>},
        {"getHeroFavoriteTarget", row<&heroes::getHeroFavoriteTarget>},
        {"getDamageTypeName", row<&heroes::getDamageTypeName>},
        {"getHeroAbilityParameterInt", row<&heroes::getHeroAbilityParameterInt>},
        {"getHeroAbilityParameterFloat", row<&heroes::getHeroAbilityParameterFloat>},
    });
}

}  // namespace heroes_helper_export
