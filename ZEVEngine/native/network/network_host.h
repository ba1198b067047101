#pragma once

#include "ZEVEngine/native/core/plist.h"

// What the request layer and the chat read of the modules above them: the account, the language and the
// configuration "config". The engine's start-up fills it before the request layer starts; until then (and after
// remove) there is no account id, no define-service parameters, the language name is "" and no configuration
// is loaded.
namespace network_host {

struct Host {
    // The player's account id; "" while there is none.
    const char* (*accountId)() = nullptr;
    // The define-service parameters; null until an answer was parsed.
    plist::Element* (*controlParams)() = nullptr;
    // The name of the current language ("english" ...); "" while none is set.
    const char* (*languageName)() = nullptr;
    // The configuration "config"; null while none is loaded.
    plist::Element* (*configuration)() = nullptr;
};

// A null member stands for its default. Main thread.
void install(const Host& host);
// The defaults again.
void remove();

const char* accountId();
plist::Element* controlParams();
const char* languageName();
plist::Element* configuration();

}  // namespace network_host
