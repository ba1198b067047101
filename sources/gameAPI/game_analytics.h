#pragma once

// Exception reports to the game server ("proto_gs_api/analytics/track_exception") on a queue of their own:
// switched on by "analytics.handle_errors", a message repeated without another in between is sent once, and the
// title names the failing script file and line (script errors) and the message's CRC-32. Main thread only.
namespace game_analytics {

void init();
void shutdown();

// The title of a report: the category, " [file:line]" for a script error whose message names its chunk, and
// " %u" with the message's CRC-32.
void formatTitle(const char* category, const char* message, bool isScriptError, char* out, unsigned outSize);
void trackException(const char* category, const char* message, bool isScriptError);

}  // namespace game_analytics
