#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/platform.h"

namespace host {

// The view's platform hooks, in the order they are installed.
struct ViewHook {
    int32_t slot;
    void (*install)();
};
extern const ViewHook kViewHooks[29];

// Installs the view's 29 hooks in slot order.
void installViewHooks();

// Hook of platform::showAlertWithButtons: an alert with the first button and, when titled, the second; each
// button's callback (may be null) runs when the alert is closed with it.
void showAlertWithButtons(const char* title, const char* message, const char* firstButton,
                          platform::AlertCallback onFirst, const char* secondButton, platform::AlertCallback onSecond);

// Hook of platform::getPhysicalMemory: kilobytes.
uint64_t getPhysicalMemory();
// Hook of platform::getAvailableStorageSpace: free bytes of the file system holding the path; -1 (all bits set)
// after logging when it cannot be read.
uint64_t getAvailableStorageSpace(const char* path);
// Hook of platform::excludeFileFromBackup: marks the file with the extended attribute that backup tools skip.
bool excludeFileFromBackup(const char* path);
// Hook of platform::getNetworkReachability: 1 when an interface other than loopback is up with an address.
int32_t getNetworkReachability();
// Whether the device answers as a tablet (a setting of the shell).
void setTablet(bool tablet);

// The listener of the text field on screen and its return-pressed flag.
void setTextFieldReturnPressed(bool pressed);
// Takes the listener and the flag and forgets both; null when none is remembered.
platform::TextFieldListener* takeTextFieldListener(bool& returnPressed);

}  // namespace host
