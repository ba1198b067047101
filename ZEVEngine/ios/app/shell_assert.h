#pragma once

// The shell's own assertions (a second view, a controller without the game's subclass, an engine that cannot
// start) stop the process: nothing can run past them.
#define ZEV_SHELL_FATAL_ASSERT(cond)                                       \
    do {                                                                   \
        if (!(cond)) host::stopOnFailedAssertion(__FILE__, __LINE__, #cond); \
    } while (0)

namespace host {

[[noreturn]] void stopOnFailedAssertion(const char* file, int line, const char* expression);

}  // namespace host
