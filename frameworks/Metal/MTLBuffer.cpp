/*
 * Allocates the buffer's bytes set to zero; lack of memory throws.
 */
#include "frameworks/Metal/MTLBuffer.h"

MTLBuffer::MTLBuffer(size_t length, MTLResourceOptions options) : mBytes(length), mOptions(options) {}
