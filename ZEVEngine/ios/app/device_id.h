#pragma once

#include <string>

namespace host {

// The device id kept in the file "zev_device_udid_new" of the folder: 64 bytes, the id's text and zero bytes.
// Made (a new UUID) and stored on the first start, read back on later ones; a missing, empty or unreadable file
// gives a new id.
std::string loadOrCreateDeviceId(const std::string& folder);

}  // namespace host
