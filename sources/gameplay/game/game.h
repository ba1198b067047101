#pragma once

#include <cstdint>

namespace gameAPI {
class Building;
class StarBase;
}  // namespace gameAPI

class GameLuaObject;
struct BaseMapObject;
namespace editor_scene {
struct Scene;
}

// The game object: turns a loaded star base into a running game. Event 130 starts it (once the application is
// active): "scripts/GameLogic.lua", the chat in own mode, the map, the resources through the scripts, the scene
// objects and the base started on queue 10. Main thread only.
namespace game {

void onEvent(unsigned char event, void* data);
// The game start for the loaded base of the mode; the chat is connected only in own mode (0). A game that still
// runs (its base ended and was replaced) is shut down first. Each stage of the start (this one, the resources,
// the scene) goes on only while the base it began with has not ended, and every base's end drops what its start
// still waited for.
void init(int32_t mode);
void loadResources();
void onResourcesLoaded();
// Makes the map object of a building; a building that cannot be placed is removed and false answered.
bool createBuildingObject(gameAPI::Building* building);
// Makes and places the map object of a garbage pile or decoration; false when it cannot stand.
bool createMapObject(const BaseMapObject& model);
// Places the scene object at the cell: "setupWithAPI" and "establishHere", or logged, removed and false.
bool setupLuaMapObject(GameLuaObject* object, const char* typeName, float cellX, float cellY, int32_t size);
// The per-frame game step (script gameUpdate).
void update(float seconds);
// The game teardown (script gameShutdown).
void shutdown();
// The exit's teardown: the scene, the map and the subscriptions are released; the scripts hear nothing of it and
// the profile is not sent.
void releaseAtExit();
// A teardown's end of the running game, if any, before what it stands on goes (its base, the page's script state):
// the scene, the map and the game's subscriptions are released as at the exit; a wait for a base stays.
void endForTeardown();
// The scene as the model sees it: the pre-builder's cell or the even cell under the screen centre, the map's
// placement check and the scene objects of what it places; without the map, the map's centre and the placement
// check alone. The client's root installs it for its whole run.
editor_scene::Scene editorScene();
// The layout editor's placing mode, and whether a building is chosen for placing in it.
bool isEditorPrebuilderMode();
bool isEditorPrebuilderBuilding();

// The current star base (the session's).
gameAPI::StarBase* getStarBase();
// Tells the scripts that the game server's connection is in trouble.
void onInternetConnectionStateChanged(int32_t state);

// From now on map touches (event 128) reach the input manager; the scripts open input once their screens are
// ready.
void startListenInput();
// Subscribes the game to event 130 before a star-base request.
void listenForStarBase();
// Whether the last attack load took too long; reading clears it.
bool takeAttackAfterContentDownload();
// Event 143 calls the script function "luaOnGotDownloadContentSize" with the size while enabled.
void setDownloadSizeCallbackEnabled(bool enabled);

namespace testing {
// Marks the game as set up (or not) without running its set-up, for parts that act only in a running game.
void setInited(bool inited);
}  // namespace testing

}  // namespace game
