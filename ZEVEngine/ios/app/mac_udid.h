#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A device identifier from the hardware address of the primary network interface, "en0".
namespace host::mac_udid {

// The identifier of a hardware address: with sha1, the SHA-1 of its "%02X:" text as 40 upper-case digits; without,
// the MD5 of "ios" and that text as 32 lower-case digits.
std::string fromAddress(const uint8_t* address, size_t length, bool sha1);
// The identifier of this device's "en0" link-layer address; "" when there is no such interface (no hardware id
// is made up) or the interface list cannot be read (the advertising id, which this system does not have).
std::string getMacUDID(bool sha1);
// 40 upper-case hexadecimal digits.
std::string sha1Hex(const std::string& text);

}  // namespace host::mac_udid
