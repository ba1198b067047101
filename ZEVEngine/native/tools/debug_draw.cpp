/*
 * Gives the debug drawing calls empty bodies, so nothing is drawn.
 */
#include "ZEVEngine/native/tools/debug_draw.h"

namespace debugDraw {

void init() {}

void shutdown() {}

void flush() {}

}  // namespace debugDraw
