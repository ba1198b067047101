/*
 * Supplies the shared vocabulary of the Metal classes: enumerations, plain aggregates and forward
 * declarations. Descriptors carry these values into textures, samplers and pipelines, which branch
 * on them. Because the numbers match the platform's, gaps in the sequences are deliberate and must
 * not be closed by renumbering.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Constants and small records of the Metal subset the engine uses. Numeric values are the platform's.

enum MTLPixelFormat : uint32_t {
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatBGRA8Unorm = 80,
    // Block-compressed, so MTLTexture::bytesPerPixel reports 0 for this and the next one.
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
};

enum MTLPrimitiveType : uint32_t {
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    // A strip of n points makes n - 1 lines, where separate lines use two points each.
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    // Each vertex after the second adds a triangle: 6 vertices make 4, against 2 as separate
    // triangles.
    MTLPrimitiveTypeTriangleStrip = 4,
};

enum MTLIndexType : uint32_t {
    // Two bytes per index, against four for UInt32.
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLCullMode : uint32_t {
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

enum MTLSamplerMinMagFilter : uint32_t {
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

enum MTLSamplerAddressMode : uint32_t {
    MTLSamplerAddressModeClampToEdge = 0,
    // The value 1 has no name here, and mtl::address clamps for anything but Repeat.
    MTLSamplerAddressModeRepeat = 2,
};

enum MTLBlendFactor : uint32_t {
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    // Paired with OneMinusSourceAlpha on the destination this is ordinary transparency: alpha 0.25
    // gives a quarter source and three quarters destination.
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
};

enum MTLBlendOperation : uint32_t {
    MTLBlendOperationAdd = 0,
    // Source minus destination; ReverseSubtract is destination minus source.
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
};

enum MTLLoadAction : uint32_t {
    // Leaves the attachment's starting contents undefined, so it suits passes that cover every
    // pixel.
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLResourceOptions : uint32_t {
    MTLResourceCPUCacheModeDefaultCache = 0,
    MTLResourceCPUCacheModeWriteCombined = 1,
};

enum MTLTextureType : uint32_t {
    MTLTextureType2D = 2,
};

enum MTLFunctionType : uint32_t {
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
};

enum MTLCommandBufferStatus : uint32_t {
    // The values in this enumeration rise with progress, so a later stage compares greater.
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusCompleted = 4,
};

struct MTLClearColor {
    double red;
    double green;
    double blue;
    double alpha;
};

inline MTLClearColor MTLClearColorMake(double red, double green, double blue, double alpha) {
    return {red, green, blue, alpha};
}

// Unsigned, so a region can't start left of or above the texture; y counts rows in storage order.
struct MTLOrigin {
    uint32_t x;
    uint32_t y;
};

struct MTLSize {
    uint32_t width;
    uint32_t height;
};

// Covers x up to but not including x + width, and likewise for y, so a region reaching the
// texture's edge is valid.
struct MTLRegion {
    MTLOrigin origin;
    MTLSize size;
};

inline MTLRegion MTLRegionMake2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    return {{x, y}, {width, height}};
}

// Reference-counted objects are shared pointers: a copy is a retain, the last reset the release.
class MTLDevice;
// Forward declarations let headers name shared pointers to these classes without including one
// another.
class MTLBuffer;
class MTLTexture;
class MTLSamplerState;
class MTLFunction;
class MTLLibrary;
class MTLRenderPipelineState;
class MTLCommandQueue;
class MTLCommandBuffer;
class MTLRenderCommandEncoder;
class CAMetalDrawable;
