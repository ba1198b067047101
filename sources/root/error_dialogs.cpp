// Request-error dialogs (event 129): one dialog at a time, chosen by the error code.
#include <cstdio>
#include <string>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/root/root.h"

namespace {

constexpr size_t kMaxUpdateUrl = 255;
constexpr size_t kMaxShortText = 256;
constexpr size_t kMaxLongText = 1024;

// True from showErrorDialog until the alert is closed or clearErrorDialog runs; further dialogs
// are dropped meanwhile.
bool gErrorDialogShown = false;
void (*gErrorDialogCallback)() = nullptr;
std::string gUpdateUrl;

// The id doubles as the fallback, so a missing translation shows the id itself instead of an empty
// text.
const char* text(const char* id) { return localization::getString(id, id); }
const char* orEmpty(const char* value) { return value ? value : ""; }

// Resets flag and callback before calling, because the callback may restart the game or raise the
// next error dialog, which a flag still set would suppress.
void onErrorDialogClosed() {
    gErrorDialogShown = false;
    void (*callback)() = gErrorDialogCallback;
    gErrorDialogCallback = nullptr;
    if (callback) callback();
}

// Runs when the update dialog is closed. Without an address to open it falls back to a normal
// restart.
void openUpdateUrlOrRestart() {
    if (gUpdateUrl.empty())
        root::restartToHUD();
    else
        platform::openURL(gUpdateUrl.c_str());
}

// One special code: its report tag (none: no report), texts, whether the session goes first and a "!" suffix.
struct CodeDialog {
    int32_t code;
    const char* tag;
    const char* title;
    const char* text;
    bool releaseSession;
    bool exclaim;
};

const CodeDialog kCodeDialogs[] = {
    {game_errors::kErrorOpponentNotFound, "STAR_BASE_REQUEST_ATTACK_ERROR_OPPONENT_NOT_FOUND",
     "IDS_ERROR_OPPONENT_NOT_FOUND_TITLE", "IDS_ERROR_OPPONENT_NOT_FOUND_TEXT", true, false},
    // Reported under the opponent-not-found tag as the server's tools expect; the texts are another device's.
    {game_errors::kErrorAnotherDevice, "STAR_BASE_REQUEST_ATTACK_ERROR_OPPONENT_NOT_FOUND",
     "IDS_ERROR_ANOTHER_DEVICE_ONLINE_TITLE", "IDS_ERROR_ANOTHER_DEVICE_ONLINE_TEXT", true, false},
    {game_errors::kErrorSessionExpired, "STAR_BASE_REQUEST_LOCK_ERROR_SESSION_EXPIRED", "IDS_SESSION_EXPIRED_TITLE",
     "IDS_SESSION_EXPIRED_TEXT", false, true},
    {game_errors::kErrorSessionLocked, "STAR_BASE_REQUEST_LOCK_ERROR_SESSION_EXPIRED", "IDS_SESSION_EXPIRED_TITLE",
     "IDS_SESSION_EXPIRED_TEXT", false, false},
};

void report(const char* tag, const GSProtocol::Response& response) {
    root::reportNetworkError(tag, orEmpty(response.errorName), orEmpty(response.errorMessage), response.errorCode);
}

// Reports first: the report goes through the StarBase's listener, and showErrorDialog may stop the
// session. It is therefore sent even when another dialog is already up and this one is dropped.
void showCodeDialog(const CodeDialog& dialog, const GSProtocol::Response& response) {
    report(dialog.tag, response);
    char title[kMaxShortText];
    char body[kMaxShortText];
    // With exclaim set, a title "Session expired" becomes "Session expired!"; the body gets the
    // same mark.
    std::snprintf(title, sizeof(title), "%s%s", text(dialog.title), dialog.exclaim ? "!" : "");
    std::snprintf(body, sizeof(body), "%s%s", text(dialog.text), dialog.exclaim ? "!" : "");
    root::showErrorDialog(title, body, &root::restartToHUD, dialog.releaseSession);
}

// Result code 7 with the format " (code: %d)" gives " (code: 7)"; 0 and negative codes give an
// empty text, so callers can append the result unconditionally.
std::string codeSuffix(const char* format, int32_t resultCode) {
    if (resultCode <= 0) return "";
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), format, resultCode);
    return suffix;
}

// Dialog for errors without a special entry. A missing network is tested first and wins over the
// error code; then comes the lost connection, then the general case with request details, which
// alone is reported. A null response is allowed and leaves just the advice to try again later.
void showNetworkDialog(const GSProtocol::Response* response) {
    const int32_t code = response ? response->errorCode : -1;
    const int32_t resultCode = response ? response->resultCode : 0;
    std::string title;
    std::string body;
    size_t limit = kMaxShortText;
    if (platform::getNetworkReachability() == 0) {
        title = text("IDS_NO_INTERNET_TITLE");
        body = std::string(text("IDS_NO_INTERNET_TEXT")) + codeSuffix(" (code: %d)", resultCode);
    } else if (code == GSProtocol::kErrorNoConnection) {
        title = text("IDS_NETWORK_ERROR_TITLE");
        body = title + codeSuffix(" (code: %d)", resultCode);
    } else {
        title = text("IDS_NETWORK_ERROR_TITLE");
        // The request line holds the address and the server's message, so this case gets the
        // longer limit.
        limit = kMaxLongText;
        if (response) {
            char line[kMaxLongText];
            std::snprintf(line, sizeof(line), "Request to url '%s' returned error with code: %s (error: %d) - %s",
                          orEmpty(response->url), orEmpty(response->errorName), code, orEmpty(response->errorMessage));
            body = std::string(line) + codeSuffix(" (opcode: %d)", resultCode) + "\n";
            report("NON_SPECIALISED_NETWORK_ERROR", *response);
        }
        body += text("IDS_TRY_AGAIN_LATER");
    }
    // Leaves room for a closing zero within the limit: at most 255 bytes for the short texts and
    // 1023 for the long one.
    if (body.size() >= limit) body.resize(limit - 1);
    root::showErrorDialog(title.c_str(), body.c_str(), &root::restartToHUD, true);
}

}  // namespace

namespace root {

// Checks the table of special codes first, then the codes handled one by one, and gives the rest
// to showNetworkDialog. A null response counts as code -1 and never matches a table entry, since
// those dialogs read the response.
void onRequestError(const GSProtocol::Response* response) {
    const int32_t code = response ? response->errorCode : -1;
    for (const CodeDialog& dialog : kCodeDialogs) {
        if (response && dialog.code == code) {
            showCodeDialog(dialog, *response);
            return;
        }
    }
    switch (code) {
        case game_errors::kErrorUpdateAvailable: {
            // For this code the server's error message carries the address of the update. It is
            // stored before the dialog opens, because the close callback reads it.
            const char* url = response ? orEmpty(response->errorMessage) : "";
            // At most 255 characters are kept; a longer address is cut.
            gUpdateUrl.assign(url, std::min(std::char_traits<char>::length(url), kMaxUpdateUrl));
            showErrorDialog(text("IDS_UPDATE_AVAILABLE_TITLE"), text("IDS_UPDATE_AVAILABLE_TEXT"),
                            &openUpdateUrlOrRestart, true);
            return;
        }
        case game_errors::kErrorCheater:
            // The scripts show this case themselves; no native dialog opens.
            callLuaProc("GUICallbackCenter", "onStarBasePlayerIsCheater");
            return;
        // These codes end here without a dialog or a report from this function.
        case game_errors::kErrorMaintenance:
        case game_errors::kErrorUnderAttack:
        case game_errors::kErrorMaintenanceLong:
            return;
        default:
            showNetworkDialog(response);
            return;
    }
}

void showErrorDialog(const char* title, const char* body, void (*onClosed)(), bool releaseSession) {
    // A second error while a dialog is up is ignored entirely: its callback is not kept and its
    // session is not released.
    if (gErrorDialogShown) return;
    platform::trackAnalyticsEvent("start_game", "hlx_start", "network_error", "");
    gErrorDialogShown = true;
    gErrorDialogCallback = onClosed;
    if (releaseSession) {
        // With a base loaded, the pages are closed and the page manager starts empty before the
        // session under them stops.
        if (gameAPI::profile::getStarBase()) {
            page_manager::shutdown();
            page_manager::init();
        }
        gameAPI::session::stop();
    }
    platform::showAlert(orEmpty(title), orEmpty(body), &onErrorDialogClosed);
}

bool isErrorDialogShown() { return gErrorDialogShown; }

// Forgets the callback without running it. restartToHUD calls this, so an alert still open then no
// longer triggers a second restart when closed.
void clearErrorDialog() {
    gErrorDialogShown = false;
    gErrorDialogCallback = nullptr;
}

const char* getUpdateUrl() { return gUpdateUrl.c_str(); }

// Goes to the listener of the loaded StarBase; without a base or a listener the report is dropped.
void reportNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base || !base->getListener()) return;
    base->getListener()->onNetworkError(tag, errorName, errorText, code);
}

}  // namespace root
