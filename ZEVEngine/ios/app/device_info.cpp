#include "ZEVEngine/ios/app/device_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "ZEVEngine/ios/app/preferred_language.h"

namespace host {

namespace {

utsname systemName() {
    utsname name{};
    if (uname(&name) != 0) std::memset(&name, 0, sizeof(name));
    return name;
}

// The zone name from TZ, /etc/timezone or the target of /etc/localtime.
std::string timeZoneName() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty()) return name;
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const size_t zoneinfo = target.find("zoneinfo/");
    return error || zoneinfo == std::string::npos ? "" : target.substr(zoneinfo + 9);
}

long timeZoneOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// "en_US.UTF-8@euro" -> "en_US".
std::string localeIdentifier() {
    const std::string name = localeName();
    return name.substr(0, name.find_first_of(".@"));
}

std::string countryCode() {
    const std::string locale = localeIdentifier();
    const size_t separator = locale.find('_');
    return separator == std::string::npos ? "" : locale.substr(separator + 1);
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c > 0x7f) return false;
    }
    return true;
}

}  // namespace

std::string timeZoneOffsetText(long offsetSeconds) {
    const long hours = offsetSeconds / 3600;
    return offsetSeconds >= 0 ? "+" + std::to_string(hours) : std::to_string(hours);
}

std::string deviceInfoText(platform::DeviceInfoKind kind) {
    switch (kind) {
        case platform::diModel: return systemName().machine;
        case platform::diSystemName: return systemName().sysname;
        case platform::diSystemVersion: return systemName().release;
        case platform::diTimeZone: return timeZoneName();
        case platform::diTimeZoneOffset: return timeZoneOffsetText(timeZoneOffsetSeconds());
        case platform::diLocale: return localeIdentifier();
        case platform::diCountryCode: return countryCode();
        default: return "";
    }
}

bool getDeviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return true;
    buffer[0] = '\0';
    const std::string text = deviceInfoText(kind);
    if (text.size() < size && isAscii(text)) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace host
