/*
 * Answers the engine's questions about the device as text. getDeviceInfo is the entry with the
 * caller's buffer; deviceInfoText chooses the source for each kind: the system's uname record, the
 * time zone, the locale, a constant or the device id. Machine names pass through a table and then
 * a guess by family. A value that can't be found becomes an empty string rather than an error.
 */
#include "ZEVEngine/ios/app/device_info.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "ZEVEngine/ios/app/mac_udid.h"
#include "ZEVEngine/ios/app/preferred_language.h"

namespace host {

namespace {

// The application's bundle identifier: the one name of this client in request envelopes, receipt validation and
// push registration.
constexpr const char* kBundleId = "com.zevgames.korvastellanix";

utsname systemName() {
    utsname name{};
    // On failure every field is an empty string.
    if (uname(&name) != 0) std::memset(&name, 0, sizeof(name));
    return name;
}

// The zone name from TZ, /etc/timezone or the target of /etc/localtime.
std::string timeZoneName() {
    // An empty TZ counts as unset. The leading colon that POSIX allows is dropped: ":Europe/Paris"
    // gives "Europe/Paris".
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty()) return name;
    // With an error code, a missing or ordinary file at that path doesn't throw.
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const size_t zoneinfo = target.find("zoneinfo/");
    // 9 is the length of "zoneinfo/": "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
    return error || zoneinfo == std::string::npos ? "" : target.substr(zoneinfo + 9);
}

long timeZoneOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The offset in force now, daylight saving included; positive east of Greenwich.
    return local.tm_gmtoff;
}

// "en_US.UTF-8@euro" -> "en_US".
std::string localeIdentifier() {
    const std::string name = localeName();
    // Without a dot or an at sign the search gives npos, and the whole name is kept.
    return name.substr(0, name.find_first_of(".@"));
}

std::string countryCode() {
    const std::string locale = localeIdentifier();
    const size_t separator = locale.find('_');
    // "en_US" gives "US"; a name without an underscore, such as "C", has no country.
    return separator == std::string::npos ? "" : locale.substr(separator + 1);
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c > 0x7f) return false;
    }
    return true;
}

struct Model {
    const char* machine;
    const char* name;
};

// Matched by the full machine name. One that isn't listed falls to the family rules in modelName.
constexpr Model kModels[] = {
    {"i386", "Simulator"},         {"iPhone1,1", "iPhone1G"},      {"iPhone1,2", "iPhone3G"},
    {"iPhone2,1", "iPhone3GS"},    {"iPhone3,1", "iPhone4 AT&T"},  {"iPhone3,2", "iPhone4 Other"},
    {"iPhone3,3", "iPhone4"},      {"iPhone4,1", "iPhone4S"},      {"iPhone5,1", "iPhone5"},
    {"iPhone5,2", "iPhone5"},      {"iPhone5,3", "iPhone5C"},      {"iPhone5,4", "iPhone5C"},
    {"iPhone6,1", "iPhone5S"},     {"iPhone6,2", "iPhone5S"},      {"iPhone7,1", "iPhone6 Plus"},
    {"iPhone7,2", "iPhone6"},      {"iPhone8,1", "iPhone6S"},      {"iPhone8,2", "iPhone6S Plus"},
    {"iPhone8,4", "iPhone SE"},    {"iPhone9,1", "iPhone7"},       {"iPhone9,3", "iPhone7"},
    {"iPhone9,2", "iPhone7 Plus"}, {"iPhone9,4", "iPhone7 Plus"},  {"iPhone10,1", "iPhone8"},
    {"iPhone10,4", "iPhone8"},     {"iPhone10,2", "iPhone8 Plus"}, {"iPhone10,5", "iPhone8 Plus"},
    {"iPhone10,3", "iPhone X"},    {"iPhone10,6", "iPhone X"},     {"iPod1,1", "iPod1stGen"},
    {"iPod2,1", "iPod2ndGen"},     {"iPod3,1", "iPod3rdGen"},      {"iPod4,1", "iPod4thGen"},
    {"iPod5,1", "iPod5thGen"},     {"iPod7,1", "iPod6thGen"},      {"iPad1,1", "iPadWiFi"},
    {"iPad1,2", "iPad3G"},         {"iPad2,1", "iPad2"},           {"iPad2,2", "iPad2"},
    {"iPad2,3", "iPad2"},          {"iPad2,5", "iPadMini"},        {"iPad3,1", "iPad3"},
    {"iPad3,4", "iPad4"},          {"iPad3,5", "iPad4"},           {"iPad3,6", "iPad4"},
    {"iPad4,1", "iPad Air"},       {"iPad4,2", "iPad Air"},        {"iPad4,3", "iPad Air"},
    {"iPad4,4", "iPad Mini 2"},    {"iPad4,5", "iPad Mini 2"},     {"iPad4,6", "iPad Mini 2"},
    {"iPad4,7", "iPad Mini 3"},    {"iPad4,8", "iPad Mini 3"},     {"iPad4,9", "iPad Mini 3"},
    {"iPad5,1", "iPad Mini 4"},    {"iPad5,2", "iPad Mini 4"},     {"iPad5,3", "iPad Air 2"},
    {"iPad5,4", "iPad Air 2"},     {"iPad6,7", "iPad Pro"},        {"iPad6,8", "iPad Pro"},
};

// The whole number right after the word in the text, 0 when none.
int32_t numberAfter(const std::string& text, const std::string& word) {
    // The word must occur in the text, as the callers check beforehand; otherwise the position
    // would wrap around.
    const size_t at = text.find(word) + word.size();
    int32_t number = 0;
    // The bound stops the loop after six significant digits at the latest, so the number stays at
    // or below 999999 and can't overflow.
    for (size_t i = at; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && number < 100000; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

}  // namespace

std::string modelName(const std::string& machine) {
    for (const Model& model : kModels) {
        if (machine == model.machine) return model.name;
    }
    // Unlisted machines are judged by the number before the comma: "iPhone11,2" becomes
    // "iPhone11", generation 11, and is reported as "iPhone4s".
    const std::string family = machine.substr(0, machine.find(','));
    if (family.find("iPhone") != std::string::npos) {
        const int32_t generation = numberAfter(family, "iPhone");
        if (generation == 3) return "iPhone4";
        if (generation > 3) return "iPhone4s";
    } else if (family.find("iPod") != std::string::npos) {
        // Lower generations match no rule here and fall through to the raw machine name.
        if (numberAfter(family, "iPod") > 3) return "iPod4thGen";
    } else if (family.find("iPad") != std::string::npos) {
        const int32_t generation = numberAfter(family, "iPad");
        if (generation == 1) return "iPad3G";
        if (generation > 1) return "iPad2";
    }
    // Names of no known family, such as "x86_64", come back unchanged.
    return machine;
}

std::string timeZoneOffsetText(long offsetSeconds) {
    const long hours = offsetSeconds / 3600;
    // to_string brings its own minus, so only the plus is added: 7200 gives "+2", -18000 gives
    // "-5", and 0 gives "+0".
    return offsetSeconds >= 0 ? "+" + std::to_string(hours) : std::to_string(hours);
}

std::string deviceInfoText(platform::DeviceInfoKind kind) {
    switch (kind) {
        // The character array is copied into a string while the temporary record still lives; the
        // next two cases depend on this as well.
        case platform::diModel: return modelName(systemName().machine);
        case platform::diSystemName: return systemName().sysname;
        case platform::diSystemVersion: return systemName().release;
        case platform::diTimeZone: return timeZoneName();
        case platform::diTimeZoneOffset: return timeZoneOffsetText(timeZoneOffsetSeconds());
        case platform::diLocale: return localeIdentifier();
        case platform::diCountryCode: return countryCode();
        case platform::diVendor: return "Apple";
        case platform::diBundleId: return kBundleId;
        case platform::diMacUdid: return mac_udid::getMacUDID(true);
        default: return "";
    }
}

// The result is true in every case, so callers have to look at the buffer to see whether there is
// a value.
bool getDeviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return true;
    buffer[0] = '\0';
    const std::string text = deviceInfoText(kind);
    // A text that doesn't fit with its zero byte, or isn't plain ASCII, leaves the buffer empty
    // instead of being cut: "iPhone5" needs a size of 8.
    if (text.size() < size && isAscii(text)) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace host
