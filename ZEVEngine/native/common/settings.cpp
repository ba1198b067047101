#include "ZEVEngine/native/common/settings.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

using Value = SimpleString<settings::kMaxValueLength + 1>;

// Defaults, in SettingId order. No game-server addresses are known for this build: the define service
// names the real ones at start-up.
const char* const kDefaults[settings::numSettings] = {
    "http://gs.zevgames.example/",
    "https://gs.zevgames.example/",
    "Zq4Tn8Wv2Lx6Rb3M",
    "",
    "define.zevgames.example",
    // The platform services' keys and identifiers: none is known to this build.
    "", "", "", "", "", "", "", "",
};

struct Values {
    Values() {
        for (int32_t i = 0; i < settings::numSettings; ++i) value[i] = kDefaults[i];
    }
    Value value[settings::numSettings];
};

Values& values() {
    static Values gValues;
    return gValues;
}

bool isValid(settings::SettingId id) { return id >= 0 && id < settings::numSettings; }

}  // namespace

namespace settings {

const char* get(SettingId id) { return isValid(id) ? values().value[id].c_str() : ""; }

bool set(SettingId id, const char* value) {
    if (!isValid(id)) {
        ZEV_LOG_ERROR("Couldn't set setting %d: no such setting!\n", id);
        return false;
    }
    const char* text = value ? value : kDefaults[id];
    if (simple_string_impl::strlen(text) > kMaxValueLength) {
        ZEV_LOG_ERROR("Couldn't set setting %d: value is longer than %u characters!\n", id, kMaxValueLength);
        return false;
    }
    values().value[id] = text;
    return true;
}

void resetAll() {
    for (int32_t i = 0; i < numSettings; ++i) values().value[i] = kDefaults[i];
}

}  // namespace settings
