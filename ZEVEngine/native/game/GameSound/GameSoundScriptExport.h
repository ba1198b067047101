#pragma once

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(GameSound, "GameSound");
ZEV_LUA_CLASS(GameSound::AffectorWrapper, "GameSound_AffectorWrapper");

// The script class GameSound (11 methods with "__gc") and the five global functions of game sounds. A handle kept
// after its sound ended or was removed answers false, nil or nothing.
namespace game_sound_export {

void exportClass();
void exportFunctions();

}  // namespace game_sound_export
