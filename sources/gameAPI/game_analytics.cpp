/*
 * Turns an error text into a protobuf event and queues it for the game server. trackException
 * filters first, by configuration, switch, empty texts and a repeat of the last message; then
 * formatTitle builds the title and the event travels as the proto_data argument of a request on
 * gAnalyticsQueue. init creates that queue and shutdown removes it, so reports belong between the
 * two.
 */
#include "sources/gameAPI/game_analytics.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/protocol/proto/analytics.pb.h"

namespace {

constexpr const char* kTrackExceptionPath = "/proto_gs_api/analytics/track_exception";
constexpr unsigned kMaxTitle = 1024;

GSQueue* gAnalyticsQueue = nullptr;
std::string gLastExceptionMessage;

// The chunk name in double quotes, else the base name before ".lua ]:"; the line between the next two colons.
std::string scriptPlace(const std::string& message) {
    std::string file;
    size_t searchFrom = std::string::npos;
    const size_t quote = message.find('"');
    const size_t closing = quote == std::string::npos ? std::string::npos : message.find('"', quote + 1);
    // An empty pair of quotes names no chunk, so such a message is tried in the other form below.
    if (closing != std::string::npos && closing > quote + 1) {
        file = message.substr(quote + 1, closing - quote - 1);
        if (file.find(".lua") == std::string::npos) file += ".lua";
        // The line number is looked for from here on: [string "shop"]:12: gives shop.lua:12.
        searchFrom = quote;
    } else if (const size_t traceback = message.find(".lua ]:"); traceback != std::string::npos) {
        const size_t slash = message.rfind('/', traceback);
        if (slash == std::string::npos) return "";
        // For scripts/ui/shop.lua ]:12: the name runs from the last slash to the extension, which
        // is put back, and the colons around 12 give shop.lua:12.
        file = message.substr(slash + 1, traceback - slash - 1) + ".lua";
        searchFrom = slash;
    } else {
        return "";
    }
    const size_t colon = message.find(':', searchFrom);
    const size_t next = colon == std::string::npos ? std::string::npos : message.find(':', colon + 1);
    if (next != std::string::npos && next > colon + 1) file += ":" + message.substr(colon + 1, next - colon - 1);
    return file;
}

}  // namespace

namespace game_analytics {

void init() {
    // A second init keeps the existing queue; shutdown clears the pointer so that a later init can
    // create a new one.
    if (!gAnalyticsQueue) gAnalyticsQueue = GSProtocol::createQueue(16, false, 15, 1, false);
}

void shutdown() {
    if (gAnalyticsQueue) GSProtocol::removeQueue(gAnalyticsQueue);
    gAnalyticsQueue = nullptr;
}

void formatTitle(const char* category, const char* message, bool isScriptError, char* out, unsigned outSize) {
    std::string title = category ? category : "";
    const std::string text = message ? message : "";
    if (isScriptError) {
        const std::string place = scriptPlace(text);
        if (!place.empty()) title += " [" + place + "]";
    }
    // The checksum covers the whole message, so different errors at the same script line normally
    // still get different titles.
    title += " " + std::to_string(getCRC32(text.data(), static_cast<int32_t>(text.size())));
    // A title that is too long is cut at its end, where the checksum stands.
    std::snprintf(out, outSize, "%s", title.c_str());
}

void trackException(const char* category, const char* message, bool isScriptError) {
    // Before the configuration is loaded nobody has switched reporting on.
    if (config::getNumConfigs() == 0) return;
    if (!plist::Elem(config::get(ctConfig)).getElemByPath("analytics.handle_errors").getBool(false)) return;
    ZEV_ASSERT(message && *message && "msg && *msg");
    ZEV_ASSERT(category && *category && "category && *category");
    if (!message || !*message || !category || !*category) return;
    if (gLastExceptionMessage == message) return;
    // Stored before the event is built, so a message that fails to serialize is not tried again
    // until a different one has come.
    gLastExceptionMessage = message;

    char title[kMaxTitle];
    formatTitle(category, message, isScriptError, title, sizeof(title));
    analytics::ExceptionEvent event;
    event.set_title(title);
    analytics::EventKwarg* argument = event.add_kwargs();
    argument->set_key("msg");
    argument->set_string_value(message);
    std::string bytes;
    if (!event.SerializeToString(&bytes)) return;
    KeyValues arguments;
    // The size is passed along because serialized bytes may contain zeros and are no C string.
    addKeyValueData(arguments, "proto_data", bytes.data(), static_cast<uint32_t>(bytes.size()));
    GSRequest* request = GSProtocol::makeRequest(kTrackExceptionPath, arguments, gAnalyticsQueue);
    ZEV_ASSERT(request != GS_HANDLE_INVALID && "request != 0");
}

}  // namespace game_analytics
