/*
 * Ignores its arguments and reports status 0 for each audio session call.
 */
#include "frameworks/AudioToolbox/AudioSession.h"

OSStatus AudioSessionInitialize(void*, const void*, void*, void*) { return 0; }

OSStatus AudioSessionSetProperty(uint32_t, uint32_t, const void*) { return 0; }

OSStatus AudioSessionSetActive(bool) { return 0; }
