/*
 * Derives a device id from a network interface's hardware address by writing the address as text
 * and hashing that text with SHA-1 or MD5.
 */
#include "ZEVEngine/ios/app/mac_udid.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/tools/tools.h"

namespace host::mac_udid {

std::string sha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02X", byte);
        hex += pair;
    }
    return hex;
}

std::string fromAddress(const uint8_t* address, size_t length, bool sha1) {
    std::string text = sha1 ? "" : "ios";
    char pair[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02X", address[i]);
        // The colon goes before each byte but the first: 02 AB gives "02:AB", and the MD5 form
        // hashes "ios02:AB".
        text += (i ? ":" : "") + std::string(pair);
    }
    if (sha1) return sha1Hex(text);
    // 32 digits and the ending zero.
    char md5[33];
    getMD5String(text.data(), static_cast<int32_t>(text.size()), md5);
    return md5;
}

std::string getMacUDID(bool sha1) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string id;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may have no address, so null is tested before the family is read. An interface
        // can be listed once per address family; only the AF_PACKET entry carries the hardware
        // address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || std::strcmp(entry->ifa_name, "en0") != 0)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_hatype != ARPHRD_ETHER) continue;
        id = fromAddress(link->sll_addr, link->sll_halen, sha1);
    }
    freeifaddrs(list);
    return id;
}

}  // namespace host::mac_udid
