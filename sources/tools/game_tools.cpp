/*
 * Turns duration texts into seconds and chooses the clock the game session reads. The parser walks
 * the text once and adds each number times its unit to a 64-bit total, so "1h30m" gives 3600 +
 * 1800 = 5400.
 */
#include "sources/tools/game_tools.h"

#include <cctype>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace game_tools {

int32_t parseTimeStr(const char* text) {
    if (!text) return 0;
    constexpr int kMaxChars = 31;
    int64_t total = 0;
    int64_t number = 0;
    bool hasDigits = false;
    for (int i = 0; i < kMaxChars && text[i]; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Further digits are dropped once the number reaches 100000000, which keeps number *
            // unit and the total far inside 64 bits.
            if (number < 100000000) number = number * 10 + (c - '0');
            hasDigits = true;
            continue;
        }
        // Spaces are skipped even inside a number, so "1 0m" reads as ten minutes.
        if (c == ' ') continue;
        int64_t unit = 0;
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'w': unit = 604800; break;
            case 'd': unit = 86400; break;
            case 'h': unit = 3600; break;
            case 'm': unit = 60; break;
            case 's': unit = 1; break;
            default: break;
        }
        // Every unit needs its own number: "5hh" gives 0, and the five hours already summed are
        // discarded.
        if (!unit || !hasDigits) {
            ZEV_LOG_ERROR("Bad duration text '%s'\n", text);
            return 0;
        }
        total += number * unit;
        number = 0;
        hasDigits = false;
    }
    total += number;  // a trailing number without unit counts in seconds
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int64_t getServerTime() {
    return GSProtocol::getLastServerTime() > 0 ? GSProtocol::getServerTimeCurrent()
                                               : zev_time::getSecondsSince1970();
}

}  // namespace game_tools
