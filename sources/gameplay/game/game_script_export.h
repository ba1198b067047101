#pragma once

// The game session's script interface.
namespace game {

// The table GameChatRooms and the session's functions: star-base requests, frame step, shutdown, profile save.
void exportSessionScriptInterface();
// The action channel's switches and the root's small queries.
void exportSessionExtras();

}  // namespace game
