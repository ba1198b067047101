/*
 * Holds the idle-timer flag and badge number, and passes checked web addresses to an opener.
 * openURL filters the text first, then calls the replacement opener if one is set or else starts a
 * child process.
 */
#include "frameworks/UIKit/UIApplication.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "frameworks/Foundation/FrameworkHost.h"

extern char** environ;

namespace UIApplication {

namespace {

bool gIdleTimerDisabled = false;
int32_t gBadgeNumber = 0;
std::function<void(const std::string&)> gOpener;

bool isWebUrl(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://"));
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    if (url.size() <= scheme.size() + 3) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

void spawnOpener(const std::string& url) {
    // The argument array takes non-const pointers, so both strings are writable copies.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself.
    const int error = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        FW_LOG_ERROR("Fail to open URL, 'xdg-open' could not start (%d)\n", error);
        return;
    }
    // The opener hands the URL to the browser and ends; a thread of its own reaps it, so no zombie stays behind
    // and the main thread never waits.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

}  // namespace

void setIdleTimerDisabled(bool disabled) {
    gIdleTimerDisabled = disabled;
    // The flag is kept, but SDL is told only once its video part runs.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    disabled ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

bool isIdleTimerDisabled() { return gIdleTimerDisabled; }

bool openURL(const std::string& url) {
    if (!isWebUrl(url)) {
        FW_LOG_ERROR("Refused to open URL '%s': only http and https addresses are opened\n", url.c_str());
        return false;
    }
    gOpener ? gOpener(url) : spawnOpener(url);
    // True means the address passed the check; a failed start is only logged.
    return true;
}

void setURLOpener(std::function<void(const std::string&)> opener) { gOpener = std::move(opener); }

void setBadgeNumber(int32_t number) { gBadgeNumber = number; }

int32_t getBadgeNumber() { return gBadgeNumber; }

}  // namespace UIApplication
