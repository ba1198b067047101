/*
 * Checks the host functions that answer the engine's questions about the machine: language, device
 * texts, model names, memory, storage and UUIDs. Texts that depend on the environment are made
 * predictable by setting variables first, while texts of the real system are compared with what
 * uname reports. The host functions are mostly called directly; two tests also go through the
 * platform callbacks, which work only between installViewHooks and resetCallbacks. Those two
 * therefore install the hooks first and empty the table at the end, so that later tests do not
 * inherit it.
 */
#include "ZEVEngine/ios/app/platform_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/utsname.h>

#include <cctype>
#include <optional>
#include <string>

#include "ZEVEngine/ios/app/device_info.h"
#include "ZEVEngine/ios/app/mac_udid.h"
#include "ZEVEngine/ios/app/preferred_language.h"
#include "ZEVEngine/ios/app/uuid.h"
#include "ZEVEngine/native/core/platform.h"
#include "tests/support/log_capture.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        for (auto& [name, value] : mSaved) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void set(const std::string& name, const char* value) {
        // The old value is copied into a string before the variable changes, because a later
        // setenv or unsetenv may invalidate the pointer getenv returned.
        if (const char* old = getenv(name.c_str())) {
            mSaved.emplace_back(name, std::string(old));
        } else {
            // An unset variable is kept as nullopt, which differs from one set to an empty text.
            mSaved.emplace_back(name, std::nullopt);
        }
        value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

TEST(PreferredLanguageTest, LanguageNamesToIndexes) {
    struct Case {
        const char* name;
        int32_t index;
        bool logged;
    } cases[] = {
        {"en_US.UTF-8", 0, false}, {"ru", 1, false},      {"pt_BR", 6, false}, {"zh_TW", 9, false},
        {"cs_CZ", 12, false},      {"sv_SE", 13, true},   {"", 13, false},       {"pt-BR", 6, false},
        {"zh-Hant", 9, false},     {"sv-SE", 13, true},
    };
    // Index 13 answers both an unknown name and an empty one, so the log tells them apart: "sv_SE"
    // is reported as unknown, "" is not. Hyphen and underscore forms give the same index, as
    // "pt_BR" and "pt-BR" both do with 6.
    for (const Case& c : cases) {
        const std::string log = support::logOf([&] { EXPECT_EQ(host::languageIndex(c.name), c.index) << c.name; });
        EXPECT_EQ(log.find("Unknown platform language: '" + std::string(c.name) + "'") != std::string::npos, c.logged)
            << c.name;
    }
}

TEST(PreferredLanguageTest, FirstPreferredLanguageFromTheEnvironment) {
    ScopedEnvironment env;
    // LANGUAGE is a colon-separated list whose first entry wins over LANG for the preferred
    // language. The locale name ignores it and, with both LC_ variables unset, comes from LANG.
    env.set("LANGUAGE", "de_DE:en");
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(host::preferredLanguageName(), "de_DE");
    EXPECT_EQ(host::localeName(), "fr_FR.UTF-8");
    env.set("LANGUAGE", nullptr);
    EXPECT_EQ(host::getPreferredLanguage(), 3);
    // LC_ALL overrides the LANG that is still French, and the C locale names no language, so the
    // index falls from 3 to 13.
    env.set("LC_ALL", "C.UTF-8");
    EXPECT_EQ(host::preferredLanguageName(), "");
    EXPECT_EQ(host::getPreferredLanguage(), 13);
}

TEST(DeviceInfoTest, TextsFromTheSystem) {
    ScopedEnvironment env;
    // The encoding and the modifier are cut off for the locale, leaving "ja_JP", and the country
    // is the part after the underscore.
    env.set("LC_ALL", "ja_JP.UTF-8@cjk");
    // The leading colon is legal in TZ and must not appear in the answer.
    env.set("TZ", ":Europe/Prague");
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(host::deviceInfoText(platform::diModel), name.machine);
    EXPECT_EQ(host::deviceInfoText(platform::diSystemName), name.sysname);
    EXPECT_EQ(host::deviceInfoText(platform::diSystemVersion), name.release);
    EXPECT_EQ(host::deviceInfoText(platform::diTimeZone), "Europe/Prague");
    EXPECT_EQ(host::deviceInfoText(platform::diLocale), "ja_JP");
    EXPECT_EQ(host::deviceInfoText(platform::diCountryCode), "JP");
    EXPECT_EQ(host::deviceInfoText(platform::diBundleId), "com.zevgames.korvastellanix");
    EXPECT_EQ(host::deviceInfoText(platform::diAdvertisingId), "");
    EXPECT_EQ(host::deviceInfoText(platform::diVendor), "Apple");
    EXPECT_EQ(host::deviceInfoText(platform::diMacUdid), host::mac_udid::getMacUDID(true));
    EXPECT_EQ(host::deviceInfoText(static_cast<platform::DeviceInfoKind>(11)), "");

    // Seconds are cut to whole hours toward zero: 19800 is 5.5 hours and gives "+5", -9000 gives
    // "-2". The plus follows the offset and not the cut hours, so -1800 gives "0" but 0 gives
    // "+0".
    EXPECT_EQ(host::timeZoneOffsetText(5 * 3600 + 1800), "+5");
    EXPECT_EQ(host::timeZoneOffsetText(-(2 * 3600 + 1800)), "-2");
    EXPECT_EQ(host::timeZoneOffsetText(-1800), "0");
    EXPECT_EQ(host::timeZoneOffsetText(0), "+0");
}

TEST(DeviceInfoTest, ModelNamesOfMachineIdentifiers) {
    struct Case {
        const char* machine;
        const char* model;
    } cases[] = {
        {"iPhone9,3", "iPhone7"},     {"iPhone11,2", "iPhone4s"}, {"iPad7,5", "iPad2"},    {"iPod9,1", "iPod4thGen"},
        {"iPhone2,2", "iPhone2,2"},   {"x86_64", "x86_64"},       {"i386", "Simulator"},   {"iPhone3,9", "iPhone4"},
        {"iPad1,9", "iPad3G"},        {"iPad6,8", "iPad Pro"},    {"iPhone10,6", "iPhone X"}, {"", ""},
    };
    // Identifiers without an entry come back unchanged, the empty one included.
    for (const Case& c : cases) EXPECT_EQ(host::modelName(c.machine), c.model) << c.machine;
}

TEST(DeviceInfoTest, MacUdidOfAHardwareAddress) {
    const uint8_t address[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    // The flag selects the form of the result: 40 upper-case hex digits with true, 32 lower-case
    // ones with false.
    EXPECT_EQ(host::mac_udid::fromAddress(address, 6, true), "7EEA0B498F9CC0F7FC6B3EFF0AAB3FA973A5E491");
    EXPECT_EQ(host::mac_udid::fromAddress(address, 6, false), "09f6fde9c4727810bcadda36260a356e");
    EXPECT_EQ(host::mac_udid::getMacUDID(true), host::mac_udid::getMacUDID(true)) << "the same on the same device";
}

TEST(DeviceInfoTest, HookWritesOnlyATextThatFits) {
    host::installViewHooks();
    platform::DeviceText text;
    EXPECT_TRUE(platform::getDeviceInfo(platform::diSystemName, text));
    EXPECT_STREQ(text.c_str(), host::deviceInfoText(platform::diSystemName).c_str());

    // Filled with 'x' so that an emptied buffer can be told from an untouched one. The hook
    // returns true even though the text was left out, so callers cannot detect a short buffer from
    // the return value.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_TRUE(host::getDeviceInfo(platform::diSystemName, small, sizeof(small)));  // "Linux" does not fit
    EXPECT_STREQ(small, "");
    platform::resetCallbacks();
}

TEST(SystemFiguresTest, MemoryStorageAndUUIDs) {
    EXPECT_GT(host::getPhysicalMemory(), 0u);
    EXPECT_GT(host::getAvailableStorageSpace("/"), 0u);
    // A failed query answers the largest uint64_t, not zero, so a caller that only compares sizes
    // would take it for plenty of space.
    const std::string log =
        support::logOf([] { EXPECT_EQ(host::getAvailableStorageSpace("/no/such/folder"), ~uint64_t{0}); });
    EXPECT_NE(log.find("Error obtaining system memory info"), std::string::npos);

    const std::string a = host::makeUUID();
    const std::string b = host::makeUUID();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 36u);
    for (size_t i = 0; i < a.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(a[i], '-');
        } else {
            // isxdigit needs the cast because a negative char is undefined for it.
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(a[i])) && !std::islower(a[i])) << a;
        }
    }
    // The first digit of the third group is the UUID version; 4 means randomly generated.
    EXPECT_EQ(a[14], '4');

    host::installViewHooks();
    platform::UUIDText uuid;
    EXPECT_TRUE(platform::createUUID(uuid));
    EXPECT_EQ(std::string(uuid.c_str()).size(), 36u);
    platform::resetCallbacks();
}

}  // namespace
