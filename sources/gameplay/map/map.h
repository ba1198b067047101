#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"

class GameLuaObject;

// The base map: its description ("configs/map.plist"), the scene objects' queue 11 and the scene.
namespace map {

constexpr int32_t kObjectsQueue = 11;
inline constexpr vary::VaryQueueDesc kObjectsQueueDesc{1024, 0.01f, 0.25f, "GAME_LUA_OBJECTS_VARY_QUEUE"};
// The map in points.
constexpr float kMapWidth = 6144.0f;
constexpr float kMapHeight = 3601.0f;

void init();
void shutdown();
// Reads the map description; false (logged) when it is missing or not a dictionary.
bool loadFromPlist(const char* path);
// Builds the scene of the loaded description; false without one.
bool loadScene();
bool isLoaded();
// Between init and shutdown: scene objects can be made.
bool isInited();
GameLuaObject* createGameObject(const char* typeName);

}  // namespace map
