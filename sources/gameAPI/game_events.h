#pragma once

// The game's events (numbers from 128); the scripts subscribe to them too, so the numbers are fixed.
enum GameEvent : unsigned char {
    // A touch no interface element took on a full page; data: the TouchEvent.
    EVENT_TOUCH_MAP = 128,
    // A game-server request failed; data: the GSProtocol::Response or none.
    EVENT_GS_REQUEST_ERROR = 129,
    // A star base was built (or a kept one taken back); data: the star base as a gameAPI::profile::LoadedBase.
    EVENT_STAR_BASE_READY = 130,
    // The scene of the loaded base is built; data: the star base.
    EVENT_STAR_BASE_SCENE_LOADED = 131,
    // The current star base is released; data: the star base as a gameAPI::profile::LoadedBase, or none.
    EVENT_STAR_BASE_RELEASED = 132,
    EVENT_ATTACK_STARTED = 133,
    // data: the GSProtocol::Response.
    EVENT_ATTACK_FINISHED = 134,
    // data: a PlayerNameResult.
    EVENT_PLAYER_NAME_RESULT = 135,
    // data: a PlayerSearchResult.
    EVENT_PLAYER_SEARCH_RESULT = 136,
    EVENT_ATTACK_STATUS_CHANGED = 137,
    // A content query ended (perf_manager state dsReady, dsQueryFailed or dsAborted).
    EVENT_CONTENT_INFO_RECEIVED = 139,
    // A content download ended; data: a byte, 1 when "starter" was opened; none after a failure.
    EVENT_CONTENT_PACK_DOWNLOADED = 140,
    EVENT_CONTENT_PACK_PROGRESS = 141,
    // The game's script interface is registered.
    EVENT_GAME_SCRIPT_INTERFACE_READY = 142,
    // A size query ended; the size in bytes is the data value itself.
    EVENT_CONTENT_SIZE_RESULT = 143,
    // The module inventory took a server answer; the success flag (0 or 1) is the data value itself.
    EVENT_MODULE_INVENTORY_UPDATED = 144,
    // The news or the private messages changed.
    EVENT_NEWS_UPDATED = 145,
    // A video pack of an offer is on the device / was dropped.
    EVENT_VIDEO_PACK_READY = 146,
    EVENT_VIDEO_PACK_DROPPED = 147,
    // A downloaded picture was saved; data: its name (a zero-terminated text).
    EVENT_GAME_IMAGE_LOADED = 148,
    EVENT_GAME_SHUTDOWN = 149,
};
