/*
 * Keeps one id per folder across starts: the stored one is read first, and an empty result,
 * whatever its cause, leads to a new UUID that is written back. A failed write is only logged, so
 * the id still serves this run.
 */
#include "ZEVEngine/ios/app/device_id.h"

#include <cstring>
#include <fstream>

#include "ZEVEngine/ios/app/uuid.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace host {

namespace {

constexpr size_t kStoredSize = 64;
constexpr const char* kFileName = "zev_device_udid_new";

bool isPrintableAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// The stored text up to its first zero byte (at most 63 characters); "" when missing or not printable.
std::string readStoredId(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char bytes[kStoredSize] = {};
    // A file shorter than 64 bytes makes the read fail but still counts if it gave at least one
    // byte; the zeroed rest of the buffer ends the text.
    if (!file.read(bytes, kStoredSize) && file.gcount() <= 0) return "";
    const std::string id(bytes, strnlen(bytes, kStoredSize - 1));
    if (!isPrintableAscii(id)) {
        ZEV_LOG_ERROR("Device ID in '%s' is not readable text, it's replaced!\n", path.c_str());
        return "";
    }
    return id;
}

void storeId(const std::string& path, const std::string& id) {
    char bytes[kStoredSize] = {};
    // At most 63 bytes, so the last one stays zero.
    std::memcpy(bytes, id.data(), std::min(id.size(), kStoredSize - 1));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Flushed here so that a late write error is noticed too.
    if (!file.write(bytes, kStoredSize) || !file.flush()) {
        ZEV_LOG_ERROR("Fail to store device ID to '%s'!\n", path.c_str());
    }
}

}  // namespace

std::string loadOrCreateDeviceId(const std::string& folder) {
    const std::string path = folder + "/" + kFileName;
    std::string id = readStoredId(path);
    if (id.empty()) {
        ZEV_LOG_INFO("No device ID found, generate new...!!!\n");
        id = makeUUID();
        storeId(path, id);
    }
    return id;
}

}  // namespace host
