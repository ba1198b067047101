/*
 * Reads textures at normalised coordinates with nearest or linear filtering. A coordinate is
 * scaled to texels, floored to an index and brought into range by the address mode, and then one
 * texel or a weighted group of four is fetched. RGBA8 textures take an SSE2 path, while other
 * formats go through MTLTexture::read.
 */
#pragma once

#include <emmintrin.h>

#include <cstring>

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

namespace mtl {

// Texel index of a coordinate in texels under the address mode.
inline int32_t address(int32_t i, int32_t size, MTLSamplerAddressMode mode) {
    // The remainder takes the dividend's sign, so negatives need a shift: with size 4, -1 gives -1
    // and then 3, while -4 gives 0. The size must not be 0.
    if (mode == MTLSamplerAddressModeRepeat) {
        const int32_t r = i % size;
        return r < 0 ? r + size : r;
    }
    // Modes other than Repeat clamp: with size 4, -1 gives 0 and 4 gives 3.
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Float to texel index without overflow for coordinates far outside (NaN gives the lowest).
inline int32_t floorIndex(float t) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is caught
    // as well. The limits keep the cast below within int32_t and leave room for the caller's x0 +
    // 1.
    if (!(t > -1.0e6f)) return -1000000;
    if (t > 1.0e6f) return 1000000;
    const int32_t i = int32_t(t);
    // The cast truncates toward zero, so negative fractions need one less: -0.25 casts to 0 and
    // becomes -1, while -2.0 stays -2.
    return float(i) > t ? i - 1 : i;
}

// The four channels of an RGBA8 texel, 0 to 1.
inline __m128 unormTexel(const MTLTexture& texture, uint32_t x, uint32_t y) {
    int32_t word;
    // Copying avoids an unaligned or wrongly typed read of the byte storage.
    std::memcpy(&word, texture.texelAddress(x, y), 4);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zeros twice widens each byte to 32 bits, leaving red, the first byte, in
    // the lowest lane.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(1.0f / 255.0f));
}

}  // namespace mtl

// Inline: the render functions call it for every fragment.
__attribute__((always_inline)) inline MTLColor4 MTLSamplerState::sample(const MTLTexture& texture, float u, float v, bool minified) const {
    const int32_t w = int32_t(texture.width());
    const int32_t h = int32_t(texture.height());
    // Must come before any addressing, since Repeat would divide by a zero size.
    if (w == 0 || h == 0) return {0, 0, 0, 0};
    const MTLSamplerMinMagFilter filter = minified ? mDescriptor.minFilter : mDescriptor.magFilter;
    const float x = u * float(w);
    const float y = v * float(h);
    if (filter == MTLSamplerMinMagFilterNearest) {
        // No half-texel shift here: texel i covers i up to i + 1, so u = 0.5 on a width of 4 gives
        // x = 2 and texel 2.
        const uint32_t tx = uint32_t(mtl::address(mtl::floorIndex(x), w, mDescriptor.sAddressMode));
        const uint32_t ty = uint32_t(mtl::address(mtl::floorIndex(y), h, mDescriptor.tAddressMode));
        if (texture.pixelFormat() == MTLPixelFormatRGBA8Unorm) {
            float texel[4];
            _mm_storeu_ps(texel, mtl::unormTexel(texture, tx, ty));
            return {texel[0], texel[1], texel[2], texel[3]};
        }
        return texture.read(tx, ty);
    }
    // Texel centres lie at half coordinates, so the shift makes the fraction the distance from the
    // left centre. For u = 0.5 and width 4, fx is 1.5, x0 is 1 and ax is 0.5: an equal mix of
    // texels 1 and 2.
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    const int32_t x0 = mtl::floorIndex(fx);
    const int32_t y0 = mtl::floorIndex(fy);
    const float ax = fx - float(x0);
    const float ay = fy - float(y0);
    // Each neighbour is addressed on its own so that edges filter correctly. At u = 0 with width
    // 4, x0 is -1: clamping reads texel 0 twice, while Repeat blends texel 3 with texel 0.
    const uint32_t xs[2] = {uint32_t(mtl::address(x0, w, mDescriptor.sAddressMode)),
                            uint32_t(mtl::address(x0 + 1, w, mDescriptor.sAddressMode))};
    const uint32_t ys[2] = {uint32_t(mtl::address(y0, h, mDescriptor.tAddressMode)),
                            uint32_t(mtl::address(y0 + 1, h, mDescriptor.tAddressMode))};
    if (texture.pixelFormat() == MTLPixelFormatRGBA8Unorm) {
        // The same weighted sum as below, the four channels at once.
        const __m128 kx = _mm_set1_ps(ax), rx = _mm_set1_ps(1 - ax);
        const __m128 top = _mm_add_ps(_mm_mul_ps(mtl::unormTexel(texture, xs[0], ys[0]), rx),
                                      _mm_mul_ps(mtl::unormTexel(texture, xs[1], ys[0]), kx));
        const __m128 bottom = _mm_add_ps(_mm_mul_ps(mtl::unormTexel(texture, xs[0], ys[1]), rx),
                                         _mm_mul_ps(mtl::unormTexel(texture, xs[1], ys[1]), kx));
        float mixed[4];
        _mm_storeu_ps(mixed, _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1 - ay)), _mm_mul_ps(bottom, _mm_set1_ps(ay))));
        return {mixed[0], mixed[1], mixed[2], mixed[3]};
    }
    const MTLColor4 t00 = texture.read(xs[0], ys[0]);
    const MTLColor4 t10 = texture.read(xs[1], ys[0]);
    const MTLColor4 t01 = texture.read(xs[0], ys[1]);
    const MTLColor4 t11 = texture.read(xs[1], ys[1]);
    // Takes the upper pair first, then the lower: blends each along x by ax, then the two results
    // along y by ay. The four weights sum to 1.
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1 - ax) + b * ax) * (1 - ay) + (c * (1 - ax) + d * ax) * ay;
    };
    return {mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g), mix(t00.b, t10.b, t01.b, t11.b),
            mix(t00.a, t10.a, t01.a, t11.a)};
}
