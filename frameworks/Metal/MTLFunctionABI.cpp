/*
 * Gives a fragment function its filtered texture reads, turning varying derivatives into the
 * choice between the sampler's two filters before handing the lookup to MTLSamplerState.
 */
#include "frameworks/Metal/MTLFunctionABI.h"

#include <algorithm>
#include <cmath>

namespace mtl {

MTLColor4 FragmentIn::sample(uint32_t textureIndex, uint32_t samplerIndex, uint32_t uv) const {
    // The coordinates occupy two consecutive varyings, so with 16 of them the last usable uv is
    // 14.
    if (textureIndex >= kMaxTextureBindings || uv + 1 >= kMaxVaryings) return {0, 0, 0, 0};
    const MTLTexture* texture = textures[textureIndex];
    if (!texture || texture->width() == 0) return {0, 0, 0, 0};
    static const MTLSamplerState kDefault{MTLSamplerDescriptor{}};
    const MTLSamplerState* sampler = samplerIndex < kMaxTextureBindings && samplers[samplerIndex]
                                         ? samplers[samplerIndex]
                                         : &kDefault;
    // Texels per pixel along the screen axes: above 1 the image is minified.
    const float w = float(texture->width());
    const float h = float(texture->height());
    // With a 256-texel width and u advancing 1/128 per pixel, the step is 2 texels, so minFilter
    // applies.
    const float alongX = std::hypot(ddx[uv] * w, ddx[uv + 1] * h);
    const float alongY = std::hypot(ddy[uv] * w, ddy[uv + 1] * h);
    const bool minified = std::max(alongX, alongY) > 1.0001f;
    return sampler->sample(*texture, varyings[uv], varyings[uv + 1], minified);
}

}  // namespace mtl
