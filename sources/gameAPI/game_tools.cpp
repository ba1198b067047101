/*
 * Independent helpers for duration texts, server time, angles, admin pages, masked secrets,
 * property lists and a deferred restart. They share no state of their own. Two act beyond their
 * answer: loadPlistChecked reports a failed parse through game_analytics, and restartGame puts a
 * GameRestartCaller on the root queue, which asks client_services for the restart once the
 * application is active.
 */
#include "sources/gameAPI/game_tools.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_analytics.h"
#include "sources/gameAPI/game_queues.h"

namespace {

struct TimeUnit {
    char letter;
    int64_t seconds;
};
// The order matters: parseTimeStr looks for the units from first to last and cuts the text after
// each one it finds.
constexpr TimeUnit kTimeUnits[] = {{'w', 604800}, {'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text, as "://admin-" contains "://", cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Waits on the root queue until the application is active, then restarts once.
class GameRestartCaller final : public Vary {
public:
    bool update(float) override {
        if (!app::isActive()) {
            ZEV_LOG_INFO("wait\n");
            return true;
        }
        client_services::restartToHUD();
        return false;
    }
    // Once added, the object belongs to the queue and ends here; restartGame deletes it itself
    // only when adding failed.
    void onRemovedFromQueue() override { delete this; }
};

}  // namespace

namespace game_tools {

int32_t parseTimeStr(const char* text) {
    if (!text || !*text) return 0;
    constexpr size_t kMaxChars = 31;
    ZEV_ASSERT(std::strlen(text) <= kMaxChars && "!*p");
    std::string rest(text, strnlen(text, kMaxChars));
    int64_t total = 0;
    for (const TimeUnit& unit : kTimeUnits) {
        if (rest.empty()) break;
        size_t at = rest.find(unit.letter);
        if (at == std::string::npos) at = rest.find(static_cast<char>(std::toupper(unit.letter)));
        if (at == std::string::npos) continue;
        // The number is read from the start of what is left. For "2h30m", h takes 2 * 3600 = 7200
        // and leaves "30m", then m adds 30 * 60 = 1800, in all 9000.
        total += std::strtoll(rest.c_str(), nullptr, 10) * unit.seconds;
        rest.erase(0, at + 1);
    }
    // The sum has 64 bits and is limited here: "9999w" is 6,047,395,200 seconds and answers
    // INT32_MAX.
    if (total > INT32_MAX) return INT32_MAX;
    return total < INT32_MIN ? INT32_MIN : static_cast<int32_t>(total);
}

int64_t getServerTime() {
    const int64_t now = GSProtocol::getServerTimeCurrentIfSet();
    return now > 0 ? now : zev_time::getSecondsSince1970();
}

int32_t rotationToIntRange(int32_t range, float angleRadians) {
    const float turns = angleRadians / (2.0f * static_cast<float>(M_PI));
    // Subtracting the floor wraps negative angles: with range 8, minus a quarter turn is -0.25,
    // its fraction 0.75 and the step 6.
    const float step = static_cast<float>(range) * (turns - std::floor(turns));
    // An angle that is no number or no finite one has no step; a fraction that rounds up to a whole turn is step 0.
    if (!(std::fabs(step) < 2147483648.0f)) return 0;
    const int32_t index = static_cast<int32_t>(step);
    return index >= range ? 0 : index;
}

AdminUrl getPlayerAdminUrl(const char* accountId) {
    std::string url = GSProtocol::getBaseUrl(true);
    ZEV_ASSERT(!url.empty() && "!empty()");
    if (url.empty() || url.back() != '/') url += '/';
    // Only this copy is lowered, so the configured domain matches only if it is in lower case,
    // while the production host is compared with the URL as it stands.
    std::string lower = url;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string domain = settings::get(settings::siMakerServerDomain);
    if (!domain.empty() && lower.find(domain) != std::string::npos) {
        const std::string production = settings::get(settings::siProductionGameServerHost);
        if (!production.empty() && url.find(production) != std::string::npos) {
            replaceAll(url, production, settings::get(settings::siAdminPanelHost));
        } else {
            // A host beginning "://eu-dev." becomes "://admin-eu.".
            replaceAll(url, "://", "://admin-");
            replaceAll(url, "-dev", "");
        }
    }
    AdminUrl result;
    result.format("%sstar_base/players/%s/player_info", url.c_str(), accountId ? accountId : "");
    return result;
}

AdminUrl getPlayerAdminUrl() { return getPlayerAdminUrl(account_new::getId()); }

SimpleString<128> maskSecret(const char* text) {
    constexpr size_t kShown = 4;
    std::string masked = text ? text : "";
    // Ten characters become six stars and the last four; a text of four or fewer is hidden whole,
    // since its tail would be all of it.
    const size_t hidden = masked.size() > kShown ? masked.size() - kShown : masked.size();
    for (size_t i = 0; i < hidden; ++i) masked[i] = '*';
    return SimpleString<128>(masked.c_str());
}

plist::Element* loadPlistChecked(const void* bytes, uint32_t size, plist::Allocator* allocator,
                                 const char* description, const char* sourceFile, int32_t sourceLine) {
    // Null bytes count as a failed parse and are reported like one.
    plist::Element* root = bytes ? plist::loadFromMemory(bytes, size, allocator) : nullptr;
    if (root) return root;
    const char* file = sourceFile ? sourceFile : "";
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    char message[512];
    std::snprintf(message, sizeof(message), "%s:%d, %s", file, sourceLine, description ? description : "");
    // Sent as no script error, so formatTitle does not search the message for a chunk name.
    game_analytics::trackException("plist_load", message, false);
    return nullptr;
}

void restartGame() {
    auto* caller = new GameRestartCaller;
    if (!vary::addToQueue(caller, game_queues::kRootQueue)) delete caller;
}

}  // namespace game_tools
