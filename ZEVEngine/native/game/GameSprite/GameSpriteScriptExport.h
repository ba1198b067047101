#pragma once

#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(GameSprite, "GameSprite");
ZEV_POOLED_CLASS(GameSprite, GameSprite::pool);
ZEV_LUA_CLASS(GameSpriteTemplate, "GameSpriteTemplate");
ZEV_POOLED_CLASS(GameSpriteTemplate, GameSpriteTemplate::pool);
ZEV_LUA_CLASS(GameSprite::AffectorWrapper, "GameSpriteAffector");
// Not registered itself: the classes of listener objects derive their script class from it.
ZEV_LUA_CLASS(GameSprite::Listener, "GameSpriteListener");

// The script side of game sprites: the classes GameSpriteAffector, GameSprite and GameSpriteTemplate and their
// global functions. Handles are non-owning; one kept after its object went back to the pool answers nil, false
// or nothing.
namespace game_sprite_export {

// shaker_init, shaker_start, shaker_stop.
void exportShakerFunctions();
// GameSprite_createFromSprite, GameSprite_remove.
void exportFunctions();
void exportClasses();
// GameSpriteTemplate_create, GameSpriteTemplate_remove, GameSpriteTemplate_removeAll.
void exportTemplateFunctions();

}  // namespace game_sprite_export
