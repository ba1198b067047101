#include "ZEVEngine/native/core/settings.h"

#include <cstdint>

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
    "4194304",
    "4194304",
    // The platform services' keys and identifiers the game was made with: the attribution tracker's developer key
    // and the store's application id; the video networks' application, zone, game and rewarded ids and token.
    // No social mail domain is known to this build.
    "Qm8RvYx4LdHs6KtWz3PfAe", "512340129", "app3e7d91c40f86b5e2d0", "vze5a1f07b3d6c9e4a2b", "5037913", "40863",
    "9e1d5b0c7a3f8e2d4c6b1a09f8e7d3c5", "",
    // The conversion-tracking client's identifier and label.
    "", "",
    "0",
    // The maker's servers: domain, production host and secure URL, admin panel; the support address.
    "zevgames.example", "gs.zevgames.example", "https://gs.zevgames.example/", "admin.zevgames.example",
    "support@zevgames.example",
    // The path finder's search budget: 0.01 s.
    "10000",
    // The offline tutorial: on; its state key.
    "1", "2961503417",
    // The news pages of the game's social network.
    "https://www.facebook.com/zevgames.example", "https://vk.com/zevgames.example",
    // The daily missions' wait after a failed refresh.
    "60",
    // The script limits: instructions not counted (the deadlines bound a call), a heap well above the game's
    // scripts' own, room for far more saved files than the game's scripts keep, texts and tables far longer than
    // theirs, and several seconds per call however its work is done.
    "0", "268435456", "67108864", "8388608", "8000",
    // The chat: its domain's own address, the system store.
    "", "",
    // The scripts' share of a frame, which keeps a running game playable, and of the start-up or a page's load.
    "250", "2000",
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

// Decimal digits that fit a signed 64-bit count; -1 for anything else.
int64_t parseCount(const char* text) {
    if (!*text) return -1;
    int64_t count = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || count > (INT64_MAX - (*c - '0')) / 10) return -1;
        count = count * 10 + (*c - '0');
    }
    return count;
}

}  // namespace

namespace settings {

const char* get(SettingId id) { return isValid(id) ? values().value[id].c_str() : ""; }

int64_t getCount(SettingId id) {
    if (!isValid(id)) return 0;
    const int64_t count = parseCount(values().value[id].c_str());
    if (count >= 0) return count;
    ZEV_LOG_ERROR("Setting %d is not a count, its default is used!\n", id);
    return parseCount(kDefaults[id]);
}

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
