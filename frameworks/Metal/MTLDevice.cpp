/*
 * Creates the Metal objects and checks what they are made from. Creation that can fail returns
 * null instead of throwing when memory runs out, and pipelines also give a reason as text. Two
 * atomic settings, the thread count and whether a device exists, are read when a device is
 * created, so changing them leaves existing devices alone.
 */
#include "frameworks/Metal/MTLDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

std::atomic<bool> gDeviceAvailable{true};
std::atomic<uint32_t> gRasterThreads{0};

// Picks the thread count from the set value, then the environment variable, then the hardware.
// Text without a leading number parses as 0 and, like 65, falls through to the hardware count.
uint32_t rasterThreads() {
    if (const uint32_t chosen = gRasterThreads.load()) return chosen;
    if (const char* text = std::getenv("ZEV_METAL_THREADS")) {
        const long n = std::strtol(text, nullptr, 10);
        if (n > 0 && n <= 64) return uint32_t(n);
    }
    // hardware_concurrency may return 0 when unknown, which becomes 1; 16 becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace

MTLDevice::MTLDevice(uint32_t numThreads) : mWorkers(std::max(numThreads, 1u)) {}

// shared_from_this needs the device to be owned by a shared_ptr already, as
// MTLCreateSystemDefaultDevice arranges. The queue then keeps the device alive.
std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue() {
    return std::make_shared<MTLCommandQueue>(shared_from_this());
}

std::shared_ptr<MTLLibrary> MTLDevice::newDefaultLibrary() {
    return std::make_shared<MTLLibrary>(mtl::defaultLibraryFunctions());
}

std::shared_ptr<MTLSamplerState> MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor) {
    return std::make_shared<MTLSamplerState>(descriptor);
}

std::shared_ptr<MTLRenderPipelineState> MTLDevice::newRenderPipelineStateWithDescriptor(
    const MTLRenderPipelineDescriptor& descriptor, std::string& error) {
    // An empty text means success below, so what the caller left in it must go first. Only the
    // first failed check is reported.
    error.clear();
    const auto& vertex = descriptor.vertexFunction;
    const auto& fragment = descriptor.fragmentFunction;
    if (!vertex || vertex->functionType() != MTLFunctionTypeVertex || !vertex->entry().vertex) {
        error = "vertex function is missing or not a vertex function";
    } else if (!fragment || fragment->functionType() != MTLFunctionTypeFragment || !fragment->entry().fragment) {
        error = "fragment function is missing or not a fragment function";
    } else if (descriptor.colorAttachments[0].pixelFormat != MTLPixelFormatBGRA8Unorm) {
        error = "colour attachment 0 must be BGRA8Unorm";
    } else if (descriptor.sampleCount != 1) {
        error = "only a sample count of 1 is supported";
    }
    if (!error.empty()) return nullptr;
    return std::make_shared<MTLRenderPipelineState>(descriptor);
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithLength(size_t length, MTLResourceOptions options) {
    // A buffer of length 0 counts as a failure, so callers must handle null for empty data.
    if (length == 0) return nullptr;
    try {
        return std::make_shared<MTLBuffer>(length, options);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithBytes(const void* bytes, size_t length,
                                                         MTLResourceOptions options) {
    if (!bytes) return nullptr;
    auto buffer = newBufferWithLength(length, options);
    // The bytes are copied, so the caller may free its own afterwards.
    if (buffer) std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

std::shared_ptr<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor) {
    // A format with 0 bytes per pixel is one the texture class cannot store. Sizes from 1 to
    // kMaxTextureSize pass, both ends included.
    if (MTLTexture::bytesPerPixel(descriptor.pixelFormat) == 0 || descriptor.width == 0 || descriptor.height == 0 ||
        descriptor.width > kMaxTextureSize || descriptor.height > kMaxTextureSize) {
        return nullptr;
    }
    try {
        return std::make_shared<MTLTexture>(descriptor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Each call makes a separate device with its own workers.
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() {
    if (!gDeviceAvailable.load()) return nullptr;
    return std::make_shared<MTLDevice>(rasterThreads());
}

namespace mtl {

// 0 returns the choice to the environment variable or the hardware.
void setRasterThreads(uint32_t numThreads) { gRasterThreads = numThreads; }

namespace testing {

void setDeviceAvailable(bool available) { gDeviceAvailable = available; }

}  // namespace testing

}  // namespace mtl
