#pragma once

#include <memory>
#include <string>

#include "frameworks/Metal/MTLBuffer.h"
#include "frameworks/Metal/MTLCommandBuffer.h"
#include "frameworks/Metal/MTLLibrary.h"
#include "frameworks/Metal/MTLRenderPipeline.h"
#include "frameworks/Metal/MTLSamplerState.h"
#include "frameworks/Metal/MTLTexture.h"
#include "frameworks/Metal/TileWorkers.h"

// The GPU: makes every other object and owns the threads its command buffers draw with.
class MTLDevice : public std::enable_shared_from_this<MTLDevice> {
public:
    // Largest texture side the device makes.
    static constexpr uint32_t kMaxTextureSize = 8192;

    explicit MTLDevice(uint32_t numThreads);

    std::string name() const { return "ZEV software renderer"; }
    std::shared_ptr<MTLCommandQueue> newCommandQueue();
    // The application's functions; see mtl::defaultLibraryFunctions.
    std::shared_ptr<MTLLibrary> newDefaultLibrary();
    std::shared_ptr<MTLSamplerState> newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    // Null with error set when a function is missing or of the wrong kind or the attachment can't be drawn to.
    std::shared_ptr<MTLRenderPipelineState> newRenderPipelineStateWithDescriptor(
        const MTLRenderPipelineDescriptor& descriptor, std::string& error);
    // Null for a length of 0 or when memory runs out.
    std::shared_ptr<MTLBuffer> newBufferWithLength(size_t length, MTLResourceOptions options);
    std::shared_ptr<MTLBuffer> newBufferWithBytes(const void* bytes, size_t length, MTLResourceOptions options);
    // Null for a format the device can't sample (the compressed ones among them) or a size outside 1..8192.
    std::shared_ptr<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);

    mtl::TileWorkers& workers() { return mWorkers; }

private:
    mtl::TileWorkers mWorkers;
};

// The system's device, or null when there is none (see mtl::testing::setDeviceAvailable).
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();

namespace mtl {

// Threads of devices made from now on (the caller counted): $ZEV_METAL_THREADS, else the hardware's.
void setRasterThreads(uint32_t numThreads);

namespace testing {

// A machine without a Metal device: MTLCreateSystemDefaultDevice answers null while false.
void setDeviceAvailable(bool available);

}  // namespace testing

}  // namespace mtl
