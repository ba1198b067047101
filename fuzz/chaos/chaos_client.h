#pragma once

// The client of the chaos target: the engine's start-up through the script host and the game root's own steps
// over the sample scripts and game rules, against the game server on 127.0.0.1 (the own base of the local game
// server, with its buildings and processes, and its attack on a base with firing towers), started once per process.
// The engine clock is driven: each frame advances it by the frame's step.

#include <cstdint>

namespace chaos {

// Starts the client once; false when it cannot start (the run stops).
bool startClient();
// Has the client shut down by its own steps when the process exits, before the statics made so far end (their
// ends run in the reverse order of their making, so this is asked for again after each input; it runs once).
void shutdownAtExit();

// One application frame of 0.02 s.
void frame();
// Frames until the next scene of a base is built, at most `limit` of them; false when none was built.
bool framesUntilSceneLoaded(int32_t limit);
// A tap (touch began, then ended) at the screen point, each half a frame of its own.
void tap(float x, float y);
// Runs a chunk of script in the client's script state, as its buttons do; its error is the script's.
void runScript(const char* code);
// Script errors so far, the client's own (each a "Lua error" alert) and those of the chunks run above, and the
// text of the last one.
uint32_t scriptErrors();
const char* lastScriptError();

// The game server: while refusing, nothing listens on its ports.
void stopServer();
void startServer();

// The alerts on screen (error dialogs, script errors); the top one is closed as the player closes it (its close
// callback runs).
bool isDialogShown();
void closeDialog();

// Back to the first screen with the own base loaded, the server up and no dialog; false when the base did not
// come back.
bool returnToOwnBase();

}  // namespace chaos
