#pragma once

// The platform hook table: the engine reaches the platform only through these slots.
// An uninstalled hook answers its stated default.

namespace platform {

using OnAssertionFaultCallback = void (*)(const char* file, int line, const char* expression, const char* stack);
void setOnAssertionFaultCallback(OnAssertionFaultCallback callback);
bool onAssertionFault(const char* file, int line, const char* expression, const char* stack);

}  // namespace platform
