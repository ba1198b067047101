#pragma once

// The chaos target's injected actions: armed for a script call some calls ahead, an action runs as that call
// starts (through the script-call observer), before the script function runs, as if the script had done it first.

#include <cstdint>

namespace chaos {

enum class Action : uint8_t {
    endOwnObject,   // the called object, by its own end verb (a call by name: a live object as below)
    endLiveObject,  // a live object from the lifetime registry: its kind, then the object, chosen by the argument
    releaseBase,
    replaceBase,    // the own base asked for again: the loaded one is released at once
    networkError,   // a failed request's error as the session reports it, the code chosen by the argument
    stopServer,
    restartServer,
    count,
};

// Installs the observer the actions run from; once per process.
void installActions();
// The action (taken modulo the count) runs at the script call `after` calls from now.
void arm(uint32_t after, uint8_t action, uint8_t argument);
void disarm();

}  // namespace chaos
