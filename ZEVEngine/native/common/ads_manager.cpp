#include "ZEVEngine/native/common/ads_manager.h"

namespace ads_manager {

void init() {}

void shutdown() {}

}  // namespace ads_manager
