#include "core/platform.h"

namespace platform {

namespace {
OnAssertionFaultCallback gOnAssertionFault = nullptr;
}

void setOnAssertionFaultCallback(OnAssertionFaultCallback callback) { gOnAssertionFault = callback; }

bool onAssertionFault(const char* file, int line, const char* expression, const char* stack) {
    if (!gOnAssertionFault) return false;
    gOnAssertionFault(file, line, expression, stack);
    return true;
}

}  // namespace platform
