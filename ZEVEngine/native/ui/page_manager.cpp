#include "ZEVEngine/native/ui/page_manager.h"

namespace page_manager {

void init() {}

void shutdown() {}

}  // namespace page_manager
