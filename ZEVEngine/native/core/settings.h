#pragma once

#include <cstdint>

// Engine settings: values the program would otherwise carry built in (server addresses, the request
// signature suffix, the trusted certificate authorities). Each has a default; the shell or a test sets
// them before the modules that read them start. Values are never logged.
namespace settings {

enum SettingId : int32_t {
    siGameServerUrl = 0,         // plain base URL of the game server, ending with "/"
    siGameServerSecureUrl,       // secure base URL of the game server, ending with "/"
    siRequestSignatureSuffix,    // the 16 characters that end every signed request text; shared with the server
    siCAFile,                    // PEM file of trusted certificate authorities; "" = the system store
    siDefineServiceHost,         // host (and port) of the define service, without scheme or path
    siGameServerAnswerLimit,     // bytes a game-server answer may have; a longer one is refused
    siDownloadDataLimit,         // bytes a download kept whole in memory may have (the define service's answer)
    siTrackerDeveloperKey,       // developer key of the install-attribution tracker
    siStoreAppId,                // the application's identifier in the store, for the tracker
    siAdZoneAppId,               // application id at the zone-based video network
    siAdZoneId,                  // the one zone asked for videos there
    siAdCampaignGameId,          // game id at the campaign video network
    siAdRewardedAppId,           // application id at the rewarded-video network
    siAdRewardedToken,           // security token at the rewarded-video network
    siSocialMailDomain,          // the social network's mail domain, for an address made from a user id
    siConversionId,              // the game's conversion identifier at the conversion-tracking client
    siConversionLabel,           // the label of the start-up conversion report
    siDeveloperTools,            // "1" lets scripts use the developer's aids (account switch, crash); else off
    siMakerServerDomain,         // the game maker's server domain, for the admin-panel address
    siProductionGameServerHost,  // host of the production game server
    siProductionSecureUrl,       // secure base URL of the production game server
    siAdminPanelHost,            // host of the admin panel that stands in for the production host
    siSupportEmail,              // address of the player support mails
    siPathFinderBudgetMicros,    // microseconds of path search per step of the root queue; 0 turns the budget off
    siOfflineTutorial,           // "1" lets the first start's tutorial run without the game server; "0" leaves it off
    siOfflineStateKey,           // the key the offline tutorial's state file is scrambled with (a count); never logged
    siNewsSocialPage,            // the page a news item without forum thread opens
    siNewsSocialPageRussian,     // the same page for players reading Russian
    siMissionsRetrySeconds,      // seconds the daily missions wait before asking again after a failed answer
    siScriptInstructionLimit,    // instructions one call into the scripts may run before it is stopped; 0 = not counted
    siScriptMemoryLimit,         // bytes the script state may hold while a script runs; past it allocation fails
    siScriptWriteLimit,          // bytes the scripts' files may take in each writable storage root
    siScriptBlockLimit,          // bytes one text or table of the scripts may take while a script runs
    siScriptTimeLimit,           // milliseconds one call from the program into the scripts may run before it is stopped
    siChatHost,                  // address the chat connects to instead of its domain's; "" = the domain's
    siChatCAFile,                // PEM file of the authorities the chat server's certificate is checked against
    siScriptFrameBudget,         // milliseconds all calls into the scripts of one frame may run together
    siScriptLoadBudget,          // the same for the start-up and a page's first load, until the next frame
    numSettings,
};

constexpr uint32_t kMaxValueLength = 511;

// The current value; "" for an unknown id.
const char* get(SettingId id);
// The value read as a count (decimal digits only); the default's when the value is not one, with a log line.
int64_t getCount(SettingId id);
// Replaces the value; null restores the default. False (value unchanged) for an unknown id or a value
// longer than kMaxValueLength.
bool set(SettingId id, const char* value);
// Every setting back to its default.
void resetAll();

}  // namespace settings
