// Feeds arbitrary bytes to both property-list readers; a tree that loads is written again in both forms.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

bool initOnce() {
    plist::init();
    return true;
}

void roundTrip(plist::Element* root) {
    for (bool binary : {true, false}) {
        uint32_t length = 0;
        uint8_t* bytes = plist::saveToMemory(root, binary, &length);
        plist::releaseElement(plist::loadFromMemory(bytes, length, nullptr));
        zev_free(bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = initOnce();
    (void)ready;
    if (size > (1u << 20)) return 0;
    // As the file layer hands it over: the bytes and one NUL after them.
    std::vector<uint8_t> buffer(data, data + size);
    buffer.push_back(0);
    plist::Element* root = plist::loadFromMemory(buffer.data(), static_cast<uint32_t>(size), nullptr);
    if (root) roundTrip(root);
    plist::releaseElement(root);
    // The binary reader again on the same bytes behind a binary header.
    std::vector<uint8_t> binary = {'Z', 'A', 'R', '3', '_', 'P', 'B', 'H', 0, 0, 0, 0};
    binary.insert(binary.end(), data, data + size);
    plist::releaseElement(plist::loadFromMemory(binary.data(), static_cast<uint32_t>(binary.size()), nullptr));
    return 0;
}
