// Feeds arbitrary bytes to both property-list readers; a tree that loads is written again in both forms and read
// back, and the tree read back must equal the one saved: a save that loses or changes anything is a finding.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

bool initOnce() {
    plist::init();
    return true;
}

// The text form writes a float with six decimals; two floats are the same there when they write the same text.
bool sameFloat(float a, float b, bool binary) {
    if (binary) return std::memcmp(&a, &b, sizeof a) == 0;
    char ta[64], tb[64];
    auto ea = std::to_chars(ta, ta + sizeof ta, double(a), std::chars_format::fixed, 6).ptr;
    auto eb = std::to_chars(tb, tb + sizeof tb, double(b), std::chars_format::fixed, 6).ptr;
    return std::string(ta, ea) == std::string(tb, eb);
}

// The text form ends a document at its first NUL, so it cannot carry a string holding one.
bool textCanHold(const plist::Element* e) {
    if (e->getType() == plist::tString) {
        auto* d = static_cast<const plist::Data*>(e);
        if (d->getSize() > 1 && std::memchr(d->getData(), 0, d->getSize() - 1)) return false;
    }
    if (e->getType() == plist::tArray || e->getType() == plist::tDict) {
        auto* a = static_cast<const plist::Array*>(e);
        for (uint32_t i = 0; i < a->getNumElems(); ++i)
            if (!textCanHold(a->getElem(i))) return false;
    }
    return true;
}

bool sameTree(const plist::Element* a, const plist::Element* b, bool binary) {
    if (!a || !b) return a == b;
    if (a->getType() != b->getType()) return false;
    const char* na = a->getName() ? a->getName() : "";
    const char* nb = b->getName() ? b->getName() : "";
    if (std::strcmp(na, nb) != 0) return false;
    switch (a->getType()) {
        case plist::tBool:
            return static_cast<const plist::Bool*>(a)->getValue() == static_cast<const plist::Bool*>(b)->getValue();
        case plist::tInt:
            return static_cast<const plist::Int*>(a)->getValue() == static_cast<const plist::Int*>(b)->getValue();
        case plist::tFloat:
            return sameFloat(static_cast<const plist::Float*>(a)->getValue(),
                             static_cast<const plist::Float*>(b)->getValue(), binary);
        case plist::tData:
        case plist::tString: {
            auto* da = static_cast<const plist::Data*>(a);
            auto* db = static_cast<const plist::Data*>(b);
            return da->getSize() == db->getSize() &&
                   (!da->getSize() || std::memcmp(da->getData(), db->getData(), da->getSize()) == 0);
        }
        default: {
            auto* aa = static_cast<const plist::Array*>(a);
            auto* ab = static_cast<const plist::Array*>(b);
            if (aa->getNumElems() != ab->getNumElems()) return false;
            for (uint32_t i = 0; i < aa->getNumElems(); ++i)
                if (!sameTree(aa->getElem(i), ab->getElem(i), binary)) return false;
            return true;
        }
    }
}

void roundTrip(plist::Element* root) {
    for (bool binary : {true, false}) {
        uint32_t length = 0;
        uint8_t* bytes = plist::saveToMemory(root, binary, &length);
        if (!bytes) continue;  // refused with its line: nothing was reported saved
        plist::Element* again = plist::loadFromMemory(bytes, length, nullptr);
        if ((binary || textCanHold(root)) && !sameTree(root, again, binary)) {
            std::fprintf(stderr, "A saved %s document read back different from the tree saved\n",
                         binary ? "binary" : "text");
            std::abort();
        }
        plist::releaseElement(again);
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
    // The binary reader again on the same bytes behind a binary header, and its tree saved and read back.
    std::vector<uint8_t> binary = {'Z', 'A', 'R', '3', '_', 'P', 'B', 'H', 0, 0, 0, 0};
    binary.insert(binary.end(), data, data + size);
    plist::Element* binaryRoot = plist::loadFromMemory(binary.data(), static_cast<uint32_t>(binary.size()), nullptr);
    if (binaryRoot) roundTrip(binaryRoot);
    plist::releaseElement(binaryRoot);
    return 0;
}
