#include "ZEVEngine/native/graphics/text/zev_freetype.h"

namespace zev_freetype {

void init() {}

void shutdown() {}

}  // namespace zev_freetype
