/*
 * Picks the transport by type number and starts it before handing it out, so a caller gets either
 * one whose init succeeded or null, and shortens URLs for log lines.
 */
#include "ZEVEngine/native/network/stream/NetworkStreamAPI.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/stream/NetworkStreamAPICurl.h"

NetworkStreamAPI* NetworkStreamAPI::create(int32_t type, Listener* listener) {
    if (type != 0) {
        ZEV_ASSERT(!"Unknown Network Stream API Type!");
        return nullptr;
    }
    NetworkStreamAPI* api = new NetworkStreamAPICurl(listener);
    if (!api->init()) {
        ZEV_ASSERT(!"Fail to create Network Stream API");
        delete api;
        return nullptr;
    }
    return api;
}

void NetworkStreamAPI::destroy(NetworkStreamAPI* api) { delete api; }

SimpleString<512> NetworkStreamAPI::urlForLog(const char* url) {
    if (!url) return SimpleString<512>("(null)");
    const char* query = std::strchr(url, '?');
    const size_t length = query ? static_cast<size_t>(query - url) : std::strlen(url);
    // The cut is at the first '?', so "a/b?x=1" gives "a/b"; at most 511 characters are kept.
    return SimpleString<512>(url, static_cast<uint32_t>(std::min<size_t>(length, 511)));
}
