#include "ZEVEngine/native/common/resource_loader.h"

namespace resource_loader {

void init() {}

void shutdown() {}

}  // namespace resource_loader
