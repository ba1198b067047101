#pragma once

#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"

// The script value through which scripts hold a sprite affector made by the effect functions; accepted wherever a
// game-sprite affector is taken.
class ScriptAffectorWrapper : public GameSprite::AffectorWrapper {
public:
    using GameSprite::AffectorWrapper::AffectorWrapper;
    ScriptAffectorWrapper() = default;
};

ZEV_LUA_DERIVED_CLASS(ScriptAffectorWrapper, GameSprite::AffectorWrapper, "AffectorWrapper");

// The effect exports: the game-sprite globals, the class AffectorWrapper, ReleaseAffector, the sprite-affector
// creators and floatInfinity, then the class GameSound_AffectorWrapper and the two sound-affector creators.
namespace effect_export {

void exportAll();

}  // namespace effect_export
