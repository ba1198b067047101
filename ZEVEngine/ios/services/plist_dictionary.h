#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace services {

// The dictionary of texts as an XML property list in a new zev_malloc block the caller frees (zero-terminated;
// the length leaves the terminator out); null after logging when it cannot be written.
uint8_t* writeDictionary(const std::map<std::string, std::string>& entries, uint32_t* length);

}  // namespace services
