/*
 * Turns a map of texts into XML property list bytes by building a temporary plist tree, saving it
 * to memory and releasing it.
 */
#include "ZEVEngine/ios/services/plist_dictionary.h"

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace services {

uint8_t* writeDictionary(const std::map<std::string, std::string>& entries, uint32_t* length) {
    *length = 0;
    plist::Element* root = plist::createElement(plist::tDict, "", nullptr);
    if (!root) {
        ZEV_LOG_ERROR("Couldn't make a dictionary of %u entries!\n", static_cast<unsigned>(entries.size()));
        return nullptr;
    }
    plist::Elem dictionary(root);
    for (const auto& [key, value] : entries) dictionary.addString(key.c_str(), value.c_str());
    uint32_t written = 0;
    uint8_t* bytes = plist::saveToMemory(root, false, &written);
    plist::releaseElement(root);
    // The saved count includes the terminator: 101 written bytes give a length of 100. Without the
    // test, 0 would wrap to 4294967295.
    if (bytes && written > 0) *length = written - 1;
    return bytes;
}

}  // namespace services
