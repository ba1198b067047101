#pragma once

#include "frameworks/Metal/MTLTexture.h"
#include "frameworks/Metal/MTLTypes.h"

struct MTLSamplerDescriptor {
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
};

// How a texture is read at normalised coordinates: one level, so minification uses minFilter as magnification
// uses magFilter.
class MTLSamplerState {
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& descriptor) : mDescriptor(descriptor) {}

    const MTLSamplerDescriptor& descriptor() const { return mDescriptor; }
    // The filtered colour at (u, v); minified tells which filter applies.
    MTLColor4 sample(const MTLTexture& texture, float u, float v, bool minified) const;

private:
    MTLSamplerDescriptor mDescriptor;
};
