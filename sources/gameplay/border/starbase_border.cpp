#include "sources/gameplay/border/starbase_border.h"

namespace {

bool gInited = false;

}  // namespace

namespace starbase_border {

void init() { gInited = true; }
void shutdown() { gInited = false; }
bool isInited() { return gInited; }

}  // namespace starbase_border
