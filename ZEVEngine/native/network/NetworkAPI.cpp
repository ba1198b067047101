/*
 * Creates and destroys the transport behind the NetworkAPI interface, names its statuses, and
 * gives data buffers new storage of another size.
 */
#include "ZEVEngine/native/network/NetworkAPI.h"

#include <google/protobuf/message_lite.h>

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/NetworkAPICurl.h"

NetworkAPI* NetworkAPI::create(int32_t type, Listener* listener) {
    if (type != 0) {
        ZEV_ASSERT(!"Unknown Network API Type!");
        return nullptr;
    }
    NetworkAPI* api = new NetworkAPICurl(listener);
    // Starting is a step of its own after construction, so a transport that fails it is deleted
    // here and the caller gets either a started one or null.
    if (!api->init()) {
        ZEV_ASSERT(!"Fail to create Network API");
        delete api;
        return nullptr;
    }
    return api;
}

void NetworkAPI::destroy(NetworkAPI* api) { delete api; }

const char* NetworkAPI::getResultName(int32_t status) {
    switch (status) {
    case rsOK:
        return "OK";
    case rsNetworkError:
        return "Network Error";
    case rsTimeout:
        return "Timeout";
    case rsInternalError:
        return "Internal Error";
    default:
        return "Unknown Error";
    }
}

bool reallocBuffer(NetworkAPI::DataBuffer& buffer, uint32_t newSize, bool keep) {
    auto* storage = static_cast<uint8_t*>(zev_malloc(newSize));
    if (!storage) {
        ZEV_LOG_ERROR("Fail to realloc buffer to size '%d'!!!\n", newSize);
        return false;
    }
    std::memset(storage, 0, newSize);
    if (keep && buffer.storage) std::memcpy(storage, buffer.storage, buffer.size < newSize ? buffer.size : newSize);
    zev_free(buffer.storage);
    buffer.storage = storage;
    buffer.capacity = newSize;
    // Size and position are kept where they fit, whether or not the bytes were: a buffer of 100
    // bytes moved to 64 ends with size 64.
    if (buffer.size > newSize) buffer.size = newSize;
    if (buffer.position > newSize) buffer.position = newSize;
    return true;
}
