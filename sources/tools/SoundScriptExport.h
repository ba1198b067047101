#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"

// Script classes without objects: their methods are called on the class table.
struct SoundManagerHelper {};
struct MusicManager {};

ZEV_LUA_CLASS(SoundManagerHelper, "SoundManagerHelper");
ZEV_LUA_CLASS(MusicManager, "MusicManager");

// The switch of all game sounds and the music controls of the settings screens.
namespace sound_export {

void exportSoundManagerClass();
void exportMusicManagerClass();

}  // namespace sound_export
