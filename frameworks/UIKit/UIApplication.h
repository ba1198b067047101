#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Stand-in for the application object: the idle timer, opening URLs, the icon's badge.
namespace UIApplication {

// A disabled idle timer keeps the screen from blanking while a window is shown.
void setIdleTimerDisabled(bool disabled);
bool isIdleTimerDisabled();

// Opens an "http" or "https" URL with the desktop's opener, started without a shell; false (logged) for any
// other text.
bool openURL(const std::string& url);
// Replaces the desktop's opener (tests); null restores it.
void setURLOpener(std::function<void(const std::string&)> opener);

void setBadgeNumber(int32_t number);
int32_t getBadgeNumber();

}  // namespace UIApplication
