/*
 * Draws a render pass into a BGRA8 texture in software. The calling thread runs the vertex
 * functions, clips and projects the results into prims, pools their varyings and sorts the prims
 * into bins, one per screen tile. Workers then clear each tile if the pass asks for it and shade
 * its prims in submission order, which blending depends on. The frame must be complete before the
 * workers start, because they read it without locks; they write only target pixels, and tiles
 * never overlap.
 */
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frameworks/Metal/RenderCommands.h"
#include "frameworks/Metal/TileWorkers.h"

namespace mtl {

namespace {

constexpr int32_t kTileSize = 64;
// Vertices snap to this grid so that edge tests are exact integer arithmetic; x = 10.5 becomes
// 2688.
constexpr int64_t kSubpixels = 256;  // fixed-point steps per pixel
// Smallest w that survives clipping, so that 1 / w in project() stays finite.
constexpr float kMinW = 1.0e-6f;

struct ClipVertex {
    float pos[4];
    float var[kMaxVaryings];
    float pointSize;
};

enum PrimKind : uint8_t { pkTriangle, pkLine, pkPoint };

// One primitive after clipping, in pixels with a top-left origin.
struct Prim {
    PrimKind kind;
    uint32_t draw;
    int32_t minX, minY, maxX, maxY;  // covered pixel box, inclusive
    float x[3], y[3];
    float invW[3];
    int64_t fx[3], fy[3];  // fixed point
    int64_t area;          // twice the area in fixed units, above 0
    uint32_t varyings;     // offset of 3 x n varyings / w, then n ddx and n ddy
};

// What shading needs to know of one draw. Textures and samplers are plain pointers, so the pass
// has to keep them alive until the workers are done.
struct DrawInfo {
    FragmentFunctionBody fragment;
    uint32_t numVaryings;
    BufferView fragmentBuffers[kMaxBufferBindings];
    const MTLTexture* textures[kMaxTextureBindings];
    const MTLSamplerState* samplers[kMaxTextureBindings];
    MTLRenderPipelineColorAttachmentDescriptor blend;
    bool sourceOver;
};

// Prims refer to their draw by index and to their varyings by offset, since the pool may move in
// memory while it still grows.
struct Frame {
    MTLTexture* target = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<DrawInfo> draws;
    std::vector<Prim> prims;
    std::vector<float> varyings;
};

// src and dst are in red, green, blue, alpha order, so a colour factor asked for channel 3 yields
// alpha. A value outside the enum counts as zero.
float factorOf(MTLBlendFactor factor, int channel, const float* src, const float* dst) {
    switch (factor) {
        case MTLBlendFactorZero: return 0.0f;
        case MTLBlendFactorOne: return 1.0f;
        case MTLBlendFactorSourceColor: return src[channel];
        case MTLBlendFactorOneMinusSourceColor: return 1.0f - src[channel];
        case MTLBlendFactorSourceAlpha: return src[3];
        case MTLBlendFactorOneMinusSourceAlpha: return 1.0f - src[3];
        case MTLBlendFactorDestinationColor: return dst[channel];
        case MTLBlendFactorOneMinusDestinationColor: return 1.0f - dst[channel];
        case MTLBlendFactorDestinationAlpha: return dst[3];
        case MTLBlendFactorOneMinusDestinationAlpha: return 1.0f - dst[3];
    }
    return 0.0f;
}

// s and d are already weighted. The result may leave 0..1, as in 0.2 - 0.5 = -0.3; toUnorm8()
// clamps it later.
float combine(MTLBlendOperation op, float s, float d) {
    switch (op) {
        case MTLBlendOperationSubtract: return s - d;
        case MTLBlendOperationReverseSubtract: return d - s;
        default: return s + d;
    }
}

// 0 to 1; NaN (a function's 0 / 0) counts as 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Adding a half before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5,
// cut to 255.
uint8_t toUnorm8(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

// True only for the exact state that blendSourceOver() computes, where alpha is weighted by the
// source alpha just like the colours. Any other factor, such as One for the source alpha, needs
// the general path in writePixel().
bool isSourceOver(const MTLRenderPipelineColorAttachmentDescriptor& blend) {
    return blend.blendingEnabled && blend.rgbBlendOperation == MTLBlendOperationAdd &&
           blend.alphaBlendOperation == MTLBlendOperationAdd &&
           blend.sourceRGBBlendFactor == MTLBlendFactorSourceAlpha &&
           blend.sourceAlphaBlendFactor == MTLBlendFactorSourceAlpha &&
           blend.destinationRGBBlendFactor == MTLBlendFactorOneMinusSourceAlpha &&
           blend.destinationAlphaBlendFactor == MTLBlendFactorOneMinusSourceAlpha;
}

// Usual alpha blending of a colour over a BGRA8 pixel, the four channels at once. Both terms lie in 0..1 and sum
// to at most 1: the result needs no clamp. NaN counts as 0.
inline void blendSourceOver(uint8_t* pixel, const MTLColor4& color) {
    const __m128 zero = _mm_setzero_ps();
    // Lanes run blue, green, red, alpha from the lowest up, matching the pixel's bytes. The colour
    // must be the first operand of the max: when it is NaN the instruction returns the second,
    // which is zero.
    const __m128 src = _mm_min_ps(_mm_max_ps(_mm_set_ps(color.a, color.r, color.g, color.b), zero), _mm_set1_ps(1.0f));
    const __m128 a = _mm_shuffle_ps(src, src, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 keep = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), a), _mm_set1_ps(1.0f / 255.0f));
    int32_t word;
    std::memcpy(&word, pixel, 4);
    const __m128i zeroi = _mm_setzero_si128();
    const __m128 dst =
        _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zeroi), zeroi));
    // Truncating after adding a half rounds to nearest. Red 1 with alpha 0.5 over black gives 0.5
    // * 255 + 0.5 = 128; that alpha over an opaque pixel gives 0.25 + 0.5 = 0.75, stored as 191.
    const __m128 out = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(src, a), _mm_mul_ps(dst, keep)), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    const __m128i bytes = _mm_cvttps_epi32(out);
    word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, zeroi), zeroi));
    std::memcpy(pixel, &word, 4);
}

// Writes a fragment's colour into a BGRA8 pixel through the attachment's blending; sourceOver is the usual
// alpha blending of that attachment, taken without the general factors.
void writePixel(uint8_t* pixel, const MTLColor4& color, const MTLRenderPipelineColorAttachmentDescriptor& blend,
                bool sourceOver = false) {
    if (sourceOver) {
        blendSourceOver(pixel, color);
        return;
    }
    float src[4] = {clamp01(color.r), clamp01(color.g), clamp01(color.b), clamp01(color.a)};
    constexpr float k = 1.0f / 255.0f;
    if (blend.blendingEnabled) {
        const float dst[4] = {pixel[2] * k, pixel[1] * k, pixel[0] * k, pixel[3] * k};
        float out[4];
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == 3;
            const float sf = factorOf(alpha ? blend.sourceAlphaBlendFactor : blend.sourceRGBBlendFactor, c, src, dst);
            const float df =
                factorOf(alpha ? blend.destinationAlphaBlendFactor : blend.destinationRGBBlendFactor, c, src, dst);
            out[c] = combine(alpha ? blend.alphaBlendOperation : blend.rgbBlendOperation, src[c] * sf, dst[c] * df);
        }
        std::memcpy(src, out, sizeof(src));
    }
    pixel[0] = toUnorm8(src[2]);
    pixel[1] = toUnorm8(src[1]);
    pixel[2] = toUnorm8(src[0]);
    pixel[3] = toUnorm8(src[3]);
}

// Sutherland-Hodgman against one clip plane: plane(v) >= 0 is kept.
template <class Plane>
void clipAgainst(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch, uint32_t numVaryings, Plane plane) {
    scratch.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % poly.size()];
        const float da = plane(a);
        const float db = plane(b);
        if (da >= 0) scratch.push_back(a);
        // The edge crosses the plane: one distance is negative and the other is not, so da - db
        // cannot be 0. With da = 1 and db = -3 the cut lies at t = 0.25. A vertex exactly on the
        // plane may come out twice, as itself and as a cut at t = 0.
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            ClipVertex v{};
            for (int c = 0; c < 4; ++c) v.pos[c] = a.pos[c] + (b.pos[c] - a.pos[c]) * t;
            for (uint32_t k = 0; k < numVaryings; ++k) v.var[k] = a.var[k] + (b.var[k] - a.var[k]) * t;
            // Not interpolated, since point() never sends its vertex through clipping.
            v.pointSize = a.pointSize;
            scratch.push_back(v);
        }
    }
    poly.swap(scratch);
}

// The clip volume: -w <= x, y <= w, 0 <= z <= w, w above 0.
void clipPolygon(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch, uint32_t n) {
    // Each plane adds at most one vertex to a convex polygon, so a triangle leaves with at most 3
    // + 7 = 10. Cutting before the divide by w keeps the varyings correct in perspective.
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] - kMinW; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] + v.pos[0]; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] - v.pos[0]; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] + v.pos[1]; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] - v.pos[1]; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[2]; });
    clipAgainst(poly, scratch, n, [](const ClipVertex& v) { return v.pos[3] - v.pos[2]; });
}

bool insideClipVolume(const ClipVertex& v) {
    const float w = v.pos[3];
    return w > kMinW && std::fabs(v.pos[0]) <= w && std::fabs(v.pos[1]) <= w && v.pos[2] >= 0 && v.pos[2] <= w;
}

// Turns the vertices of one draw after another into prims of the frame. project() also records its
// vertex in mVertices, and finish() reads the varyings from there, so a prim has to be projected
// and finished before the next one starts.
class PrimBuilder {
public:
    explicit PrimBuilder(Frame& frame) : mFrame(frame) {}

    // The draw the next primitives belong to.
    void startDraw(uint32_t draw, uint32_t numVaryings, MTLCullMode cull) {
        mDraw = draw;
        mN = numVaryings;
        mCull = cull;
    }

    void triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
        if (insideClipVolume(a) && insideClipVolume(b) && insideClipVolume(c)) {
            emitTriangle(a, b, c);
            return;
        }
        mPoly.assign({a, b, c});
        clipPolygon(mPoly, mScratch, mN);
        // The clipped polygon is convex, so a fan from its first vertex covers it: five vertices
        // give three triangles, fewer than three give none. Repeated vertices make zero-area
        // triangles, which emitTriangle() drops.
        for (size_t i = 1; i + 1 < mPoly.size(); ++i) emitTriangle(mPoly[0], mPoly[i], mPoly[i + 1]);
    }

    void line(const ClipVertex& a, const ClipVertex& b) {
        // A segment is a degenerate polygon: clipping it keeps its two ends.
        mPoly.assign({a, b});
        // The walk goes from a to b and back to a, so one crossing yields the cut point twice:
        // with only a inside, the result is a, cut, cut.
        clipPolygon(mPoly, mScratch, mN);
        if (mPoly.size() < 2) return;
        Prim prim = start(pkLine);
        project(mPoly[0], prim, 0);
        project(mPoly[mPoly.size() == 2 ? 1 : mPoly.size() - 1], prim, 1);
        // Clipping a two-vertex polygon may repeat its ends; the farthest pair is the segment.
        if (mPoly.size() > 2) {
            float best = -1.0f;
            for (size_t i = 0; i < mPoly.size(); ++i) {
                for (size_t j = i + 1; j < mPoly.size(); ++j) {
                    ClipVertex p[2] = {mPoly[i], mPoly[j]};
                    Prim probe = prim;
                    project(p[0], probe, 0);
                    project(p[1], probe, 1);
                    const float d = std::hypot(probe.x[1] - probe.x[0], probe.y[1] - probe.y[0]);
                    if (d > best) {
                        best = d;
                        prim = probe;
                    }
                }
            }
        }
        prim.minX = int32_t(std::floor(std::min(prim.x[0], prim.x[1]))) - 1;
        prim.maxX = int32_t(std::floor(std::max(prim.x[0], prim.x[1]))) + 1;
        prim.minY = int32_t(std::floor(std::min(prim.y[0], prim.y[1]))) - 1;
        prim.maxY = int32_t(std::floor(std::max(prim.y[0], prim.y[1]))) + 1;
        finish(prim, 2);
    }

    void point(const ClipVertex& v) {
        if (!insideClipVolume(v)) return;
        Prim prim = start(pkPoint);
        project(v, prim, 0);
        // The square takes the pixel centres from x - half up to but not including x + half, and
        // is at least one pixel wide. Size 4 at x = 10 gives ceil(7.5) = 8 to ceil(11.5) - 1 = 11,
        // four pixels.
        const float half = std::max(1.0f, v.pointSize) * 0.5f;
        prim.minX = int32_t(std::ceil(prim.x[0] - half - 0.5f));
        prim.maxX = int32_t(std::ceil(prim.x[0] + half - 0.5f)) - 1;
        prim.minY = int32_t(std::ceil(prim.y[0] - half - 0.5f));
        prim.maxY = int32_t(std::ceil(prim.y[0] + half - 0.5f)) - 1;
        // Flat varyings: the point's own.
        prim.invW[0] = 1.0f;
        mVertices[0] = v;
        for (uint32_t k = 0; k < mN; ++k) mVertices[0].var[k] = v.var[k];
        // Passing false stores the varyings undivided, because TileShader::point() copies them
        // without multiplying by w.
        finish(prim, 1, false);
    }

private:
    Prim start(PrimKind kind) {
        Prim prim{};
        prim.kind = kind;
        prim.draw = mDraw;
        return prim;
    }

    // Maps x / w and y / w from -1..1 to pixels, turning y over because the origin is at the top.
    // In a frame 800 wide, 0 lands at 400 and becomes 102400 in fixed point. w must be above 0,
    // which the clip tests before this call ensure.
    void project(const ClipVertex& v, Prim& prim, int i) {
        const float invW = 1.0f / v.pos[3];
        prim.x[i] = (v.pos[0] * invW + 1.0f) * 0.5f * float(mFrame.width);
        prim.y[i] = (1.0f - v.pos[1] * invW) * 0.5f * float(mFrame.height);
        prim.invW[i] = invW;
        prim.fx[i] = std::llround(double(prim.x[i]) * kSubpixels);
        prim.fy[i] = std::llround(double(prim.y[i]) * kSubpixels);
        mVertices[i] = v;
    }

    void emitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
        Prim prim = start(pkTriangle);
        project(a, prim, 0);
        project(b, prim, 1);
        project(c, prim, 2);
        // With y pointing down, a clockwise triangle comes out positive: pixels (0,0), (10,0),
        // (10,10) give 2560 * 2560 = 6553600. A zero area is dropped next, since shading divides
        // by it.
        int64_t area = (prim.fx[1] - prim.fx[0]) * (prim.fy[2] - prim.fy[0]) -
                       (prim.fx[2] - prim.fx[0]) * (prim.fy[1] - prim.fy[0]);
        if (area == 0) return;
        // Clockwise on the screen faces the viewer.
        const bool front = area > 0;
        if ((mCull == MTLCullModeBack && !front) || (mCull == MTLCullModeFront && front)) return;
        // Shading needs a positive area with the inside on the positive side of each edge, so a
        // counterclockwise triangle that survived culling has vertices 1 and 2 exchanged. The
        // per-vertex arrays and mVertices must be swapped together, or varyings would end up at
        // the wrong corner.
        if (area < 0) {
            std::swap(prim.x[1], prim.x[2]);
            std::swap(prim.y[1], prim.y[2]);
            std::swap(prim.fx[1], prim.fx[2]);
            std::swap(prim.fy[1], prim.fy[2]);
            std::swap(prim.invW[1], prim.invW[2]);
            std::swap(mVertices[1], mVertices[2]);
            area = -area;
        }
        prim.area = area;
        prim.minX = int32_t(std::floor(std::min({prim.x[0], prim.x[1], prim.x[2]})));
        prim.maxX = int32_t(std::ceil(std::max({prim.x[0], prim.x[1], prim.x[2]})));
        prim.minY = int32_t(std::floor(std::min({prim.y[0], prim.y[1], prim.y[2]})));
        prim.maxY = int32_t(std::ceil(std::max({prim.y[0], prim.y[1], prim.y[2]})));
        finish(prim, 3);
    }

    // Stores the varyings (divided by w) and their screen derivatives, clips the box to the frame, keeps it.
    void finish(Prim& prim, int numVertices, bool perspective = true) {
        // The box must lie within the frame before the prim is kept, because rasterize() turns it
        // into bin indices without further checks. Prims wholly outside stop here and take no room
        // in the pool.
        prim.minX = std::max(prim.minX, 0);
        prim.minY = std::max(prim.minY, 0);
        prim.maxX = std::min(prim.maxX, mFrame.width - 1);
        prim.maxY = std::min(prim.maxY, mFrame.height - 1);
        if (prim.minX > prim.maxX || prim.minY > prim.maxY) return;
        std::vector<float>& pool = mFrame.varyings;
        prim.varyings = uint32_t(pool.size());
        // Five runs of n floats: with n = 4 the three vertices start at 0, 4 and 8, ddx at 12 and
        // ddy at 16. The pointer is taken after the resize because that may move the pool.
        pool.resize(pool.size() + size_t(mN) * 5);
        float* out = pool.data() + prim.varyings;
        for (int i = 0; i < 3; ++i) {
            const ClipVertex& v = mVertices[std::min(i, numVertices - 1)];
            for (uint32_t k = 0; k < mN; ++k) out[i * mN + k] = perspective ? v.var[k] * prim.invW[i] : v.var[k];
        }
        float* ddx = out + 3 * mN;
        float* ddy = ddx + mN;
        // Solves the plane through the three corner values, giving one pair of derivatives for the
        // whole triangle. With corners (0,0), (10,0), (0,10) and values 0, 1, 0, d is 100, ddx is
        // 1 * 10 / 100 = 0.1 per pixel and ddy is 0.
        if (prim.kind == pkTriangle) {
            const float x10 = prim.x[1] - prim.x[0], y10 = prim.y[1] - prim.y[0];
            const float x20 = prim.x[2] - prim.x[0], y20 = prim.y[2] - prim.y[0];
            const float d = x10 * y20 - x20 * y10;
            for (uint32_t k = 0; k < mN; ++k) {
                const float f10 = mVertices[1].var[k] - mVertices[0].var[k];
                const float f20 = mVertices[2].var[k] - mVertices[0].var[k];
                ddx[k] = d != 0 ? (f10 * y20 - f20 * y10) / d : 0.0f;
                ddy[k] = d != 0 ? (f20 * x10 - f10 * x20) / d : 0.0f;
            }
        } else {
            std::fill(ddx, ddx + 2 * mN, 0.0f);
        }
        mFrame.prims.push_back(prim);
    }

    Frame& mFrame;
    uint32_t mDraw = 0;
    uint32_t mN = 0;
    MTLCullMode mCull = MTLCullModeNone;
    ClipVertex mVertices[3]{};
    std::vector<ClipVertex> mPoly;
    std::vector<ClipVertex> mScratch;
};

// Runs the vertex function over a draw's vertices and turns them into primitives; vertices is scratch space.
void assemble(PrimBuilder& builder, std::vector<ClipVertex>& vertices, const DrawCommand& draw, uint32_t drawIndex) {
    const EncoderState& state = *draw.state;
    const FunctionEntry& vertexFunction = state.pipeline->vertexFunction();
    // rasterize() applies the same clamp to DrawInfo::numVaryings. The two must agree, because the
    // builder lays out the pool with this count and the shader reads it with the other.
    const uint32_t n = std::min(vertexFunction.numVaryings, kMaxVaryings);
    BufferView buffers[kMaxBufferBindings];
    for (uint32_t i = 0; i < state.vertexBufferCount; ++i) buffers[i] = state.vertexBuffers[i].view();

    vertices.resize(draw.count);
    const BufferBinding indices{draw.indexBuffer.get(), draw.indexOffset};
    const BufferView indexView = indices.view();
    for (uint32_t i = 0; i < draw.count; ++i) {
        // Without an index buffer ids count up from vertexStart; with one, the id is the index as
        // read and vertexStart plays no part. The vertex function runs again when an index
        // repeats.
        uint32_t id = draw.vertexStart + i;
        if (draw.indexBuffer) {
            id = draw.indexType == MTLIndexTypeUInt16 ? indexView.load<uint16_t>(i) : indexView.load<uint32_t>(i);
        }
        VertexOut out;
        vertexFunction.vertex(VertexIn{id, buffers}, out);
        ClipVertex& v = vertices[i];
        std::memcpy(v.pos, out.position, sizeof(v.pos));
        std::memcpy(v.var, out.varyings, sizeof(float) * n);
        v.pointSize = out.pointSize;
    }

    builder.startDraw(drawIndex, n, state.cullMode);
    const uint32_t count = draw.count;
    switch (draw.primitive) {
        case MTLPrimitiveTypeTriangle:
            for (uint32_t i = 0; i + 2 < count; i += 3) builder.triangle(vertices[i], vertices[i + 1], vertices[i + 2]);
            break;
        case MTLPrimitiveTypeTriangleStrip:
            // Every other triangle of a strip is turned round so that all keep the strip's winding.
            for (uint32_t i = 0; i + 2 < count; ++i) {
                // Vertices 0 1 2 3 4 give the triangles 0 1 2, then 2 1 3, then 2 3 4.
                if (i % 2 == 0) {
                    builder.triangle(vertices[i], vertices[i + 1], vertices[i + 2]);
                } else {
                    builder.triangle(vertices[i + 1], vertices[i], vertices[i + 2]);
                }
            }
            break;
        case MTLPrimitiveTypeLine:
            for (uint32_t i = 0; i + 1 < count; i += 2) builder.line(vertices[i], vertices[i + 1]);
            break;
        case MTLPrimitiveTypeLineStrip:
            for (uint32_t i = 0; i + 1 < count; ++i) builder.line(vertices[i], vertices[i + 1]);
            break;
        case MTLPrimitiveTypePoint:
            for (uint32_t i = 0; i < count; ++i) builder.point(vertices[i]);
            break;
    }
}

class TileShader {
public:
    TileShader(const Frame& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
        : mFrame(frame), mX0(x0), mY0(y0), mX1(x1), mY1(y1) {}

    void draw(const Prim& prim) {
        mDraw = &mFrame.draws[prim.draw];
        if (!mDraw->fragment) return;
        mN = mDraw->numVaryings;
        const float* pool = mFrame.varyings.data() + prim.varyings;
        // mIn points at mVaryings, so the fragment function sees each new set of values without
        // mIn being rebuilt; a copied TileShader would still point at the first one's array.
        mIn = FragmentIn{mVaryings, pool + 3 * mN, pool + 4 * mN, mDraw->fragmentBuffers, mDraw->textures,
                         mDraw->samplers, ~0u, false};
        switch (prim.kind) {
            case pkTriangle: triangle(prim, pool); break;
            case pkLine: line(prim, pool); break;
            case pkPoint: point(prim, pool); break;
        }
    }

private:
    // Shades pixel (x, y) with the varyings in mVaryings.
    void shade(int32_t x, int32_t y) {
        MTLColor4 color{0, 0, 0, 0};
        // A function that returns false leaves the pixel as it was.
        if (!mDraw->fragment(mIn, color)) return;
        uint8_t* pixel = mFrame.target->texelAddress(uint32_t(x), uint32_t(y));
        if (mDraw->sourceOver) {
            blendSourceOver(pixel, color);
        } else {
            writePixel(pixel, color, mDraw->blend);
        }
    }

    // Varyings at barycentric weights l (summing to 1), perspective-correct.
    void interpolate(const Prim& prim, const float* pool, const float l[3], int numVertices) {
        // Values over w and 1 / w are both linear on the screen, so each is weighted and then one
        // is divided by the other. Halfway between w = 1 with value 0 and w = 2 with value 1, that
        // is 0.25 / 0.75 = 0.33, not 0.5.
        float invW = 0;
        for (int i = 0; i < numVertices; ++i) invW += l[i] * prim.invW[i];
        const float w = invW != 0 ? 1.0f / invW : 0.0f;
        for (uint32_t k = 0; k < mN; ++k) {
            float sum = 0;
            for (int i = 0; i < numVertices; ++i) sum += l[i] * pool[i * mN + k];
            mVaryings[k] = sum * w;
        }
    }

    void triangle(const Prim& prim, const float* pool) {
        const int32_t minX = std::max(prim.minX, mX0), maxX = std::min(prim.maxX, mX1);
        const int32_t minY = std::max(prim.minY, mY0), maxY = std::min(prim.maxY, mY1);
        if (minX > maxX || minY > maxY) return;
        // Edge i runs from vertex i+1 to vertex i+2 and weighs vertex i.
        int64_t row[3], stepX[3], stepY[3];
        // Edge values are taken at pixel centres, half a pixel in. They are exact integers, so
        // neighbouring tiles agree on coverage although each starts from its own corner.
        const int64_t px = int64_t(minX) * kSubpixels + kSubpixels / 2;
        const int64_t py = int64_t(minY) * kSubpixels + kSubpixels / 2;
        for (int i = 0; i < 3; ++i) {
            const int a = (i + 1) % 3, b = (i + 2) % 3;
            const int64_t dx = prim.fx[b] - prim.fx[a];
            const int64_t dy = prim.fy[b] - prim.fy[a];
            // With y down and clockwise order, an edge going up is a left edge and a level one
            // going right is a top edge. The others lose one unit, so a centre exactly on them
            // gives -1 and is left out. Two triangles side by side run along their shared edge in
            // opposite directions, so just one of them draws such a pixel.
            const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
            row[i] = (py - prim.fy[a]) * dx - (px - prim.fx[a]) * dy - (topLeft ? 0 : 1);
            stepX[i] = -dy * kSubpixels;
            stepY[i] = dx * kSubpixels;
        }
        // Each value divided by w is v0 + (v1 - v0) l1 + (v2 - v0) l2 with the weights l of vertices 1 and 2.
        const float invArea = 1.0f / float(prim.area);
        const float w0 = prim.invW[0], dw1 = prim.invW[1] - w0, dw2 = prim.invW[2] - w0;
        const bool affine = dw1 == 0.0f && dw2 == 0.0f;
        const float affineW = 1.0f / w0;
        // Varyings go in groups of four vector stores, so a function reading a group reads one store.
        alignas(16) float v0[kMaxVaryings] = {}, d1[kMaxVaryings] = {}, d2[kMaxVaryings] = {};
        for (uint32_t k = 0; k < mN; ++k) {
            v0[k] = pool[k];
            d1[k] = pool[mN + k] - pool[k];
            d2[k] = pool[2 * mN + k] - pool[k];
        }
        // Rounds up to whole groups: five varyings take two groups, eight floats, with the extra
        // lanes working on zeros. kMaxVaryings has to be a multiple of four for a full last group
        // to stay inside the arrays.
        const uint32_t groups = (mN + 3) / 4;
        for (int32_t y = minY; y <= maxY; ++y) {
            // The row's run of covered pixels, solved exactly from the three edge values.
            int64_t first = minX, last = maxX;
            for (int i = 0; i < 3; ++i) {
                // The value grows to the right, so this edge bounds the left end and the division
                // rounds up. A row value of -600 with a step of 256 gives (600 + 255) / 256 = 3,
                // since -600 + 768 is the first value not below 0.
                if (stepX[i] > 0) {
                    if (row[i] < 0) first = std::max(first, minX + (-row[i] + stepX[i] - 1) / stepX[i]);
                } else if (stepX[i] < 0) {
                    // The value shrinks to the right, so this edge bounds the right end: 600 with
                    // a step of -256 gives 600 / 256 = 2, leaving 88. A row that starts below 0
                    // never recovers, and -1 empties the run.
                    last = std::min(last, minX + (row[i] >= 0 ? row[i] / -stepX[i] : -1));
                } else if (row[i] < 0) {
                    last = first - 1;
                }
            }
            if (first <= last) {
                const int64_t skip = first - minX;
                // The weights restart from the integers on each row, so rounding errors from the
                // repeated additions cannot build up beyond one run.
                float l1 = float(row[1] + stepX[1] * skip) * invArea;
                float l2 = float(row[2] + stepX[2] * skip) * invArea;
                const float stepL1 = float(stepX[1]) * invArea;
                const float stepL2 = float(stepX[2]) * invArea;
                for (int64_t x = first; x <= last; ++x) {
                    // Equal depths (all 2D drawing) need no divide.
                    const __m128 w = _mm_set1_ps(affine ? affineW : 1.0f / (w0 + dw1 * l1 + dw2 * l2));
                    const __m128 k1 = _mm_set1_ps(l1), k2 = _mm_set1_ps(l2);
                    for (uint32_t g = 0; g < groups * 4; g += 4) {
                        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_load_ps(v0 + g), _mm_mul_ps(_mm_load_ps(d1 + g), k1)),
                                                      _mm_mul_ps(_mm_load_ps(d2 + g), k2));
                        _mm_store_ps(mVaryings + g, _mm_mul_ps(sum, w));
                    }
                    shade(int32_t(x), y);
                    l1 += stepL1;
                    l2 += stepL2;
                }
            }
            for (int i = 0; i < 3; ++i) row[i] += stepY[i];
        }
    }

    void line(const Prim& prim, const float* pool) {
        const float dx = prim.x[1] - prim.x[0];
        const float dy = prim.y[1] - prim.y[0];
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const float major0 = xMajor ? prim.x[0] : prim.y[0];
        const float major1 = xMajor ? prim.x[1] : prim.y[1];
        const float minor0 = xMajor ? prim.y[0] : prim.x[0];
        const float dMajor = major1 - major0;
        if (dMajor == 0) return;
        const float slope = (xMajor ? dy : dx) / dMajor;
        // Pixel centres along the major axis from the start, the end left out.
        const int32_t first = int32_t(std::ceil(std::min(major0, major1) - 0.5f));
        // The run is open at its larger coordinate. From 2.2 to 5.5 it takes pixels 2 to 4: centre
        // 2.5 is the first one past 2.2, and centre 5.5 falls on the open end.
        const int32_t last = int32_t(std::ceil(std::max(major0, major1) - 0.5f)) - 1;
        for (int32_t i = first; i <= last; ++i) {
            const float centre = float(i) + 0.5f;
            const float minor = minor0 + (centre - major0) * slope;
            const int32_t j = int32_t(std::floor(minor));
            const int32_t x = xMajor ? i : j;
            const int32_t y = xMajor ? j : i;
            // A line is walked in full for each tile it is binned in. Skipping the pixels of other
            // tiles here keeps them from being blended twice.
            if (x < mX0 || x > mX1 || y < mY0 || y > mY1) continue;
            const float t = std::clamp((centre - major0) / dMajor, 0.0f, 1.0f);
            const float l[3] = {1.0f - t, t, 0.0f};
            interpolate(prim, pool, l, 2);
            shade(x, y);
        }
    }

    void point(const Prim& prim, const float* pool) {
        const int32_t minX = std::max(prim.minX, mX0), maxX = std::min(prim.maxX, mX1);
        const int32_t minY = std::max(prim.minY, mY0), maxY = std::min(prim.maxY, mY1);
        std::copy(pool, pool + mN, mVaryings);
        for (int32_t y = minY; y <= maxY; ++y) {
            for (int32_t x = minX; x <= maxX; ++x) shade(x, y);
        }
    }

    const Frame& mFrame;
    int32_t mX0, mY0, mX1, mY1;
    const DrawInfo* mDraw = nullptr;
    uint32_t mN = 0;
    alignas(16) float mVaryings[kMaxVaryings] = {};
    FragmentIn mIn{};
};

// The clear colour as a BGRA8 pixel.
uint32_t clearPixel(const MTLClearColor& color) {
    const MTLColor4 c{float(color.red), float(color.green), float(color.blue), float(color.alpha)};
    // Relies on a default attachment having blending off: writePixel() then does not read the old
    // bytes, which are uninitialised here.
    MTLRenderPipelineColorAttachmentDescriptor replace;
    uint8_t pixel[4];
    writePixel(pixel, c, replace);
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    return word;
}

void clearRect(MTLTexture& target, uint32_t pixel, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y) {
        uint8_t* row = target.texelAddress(uint32_t(x0), uint32_t(y));
        for (int32_t x = x0; x <= x1; ++x, row += 4) std::memcpy(row, &pixel, 4);
    }
}

}  // namespace

void rasterize(const RenderPass& pass, TileWorkers& workers) {
    const MTLRenderPassColorAttachmentDescriptor& attachment = pass.descriptor.colorAttachments[0];
    MTLTexture* target = attachment.texture.get();
    // Returns without clearing or drawing, since the pixel code writes four bytes in blue, green,
    // red, alpha order and suits no other format.
    if (!target || target->pixelFormat() != MTLPixelFormatBGRA8Unorm) return;
    // Each tile is cleared by the worker that draws it.
    const bool clear = attachment.loadAction == MTLLoadActionClear;
    const uint32_t clearColor = clearPixel(attachment.clearColor);

    // The storage of the last pass drawn on this thread is used again: a steady frame allocates nothing. The
    // workers reach it through these references.
    static thread_local Frame lastFrame;
    static thread_local std::vector<ClipVertex> lastVertices;
    static thread_local std::vector<std::vector<uint32_t>> lastBins;
    // A thread_local named inside the workers' lambda would mean the worker thread's own copy, not
    // the one filled here. The references bind to this thread's storage before the lambda captures
    // them.
    Frame& frame = lastFrame;
    std::vector<ClipVertex>& vertices = lastVertices;
    std::vector<std::vector<uint32_t>>& bins = lastBins;
    frame.target = target;
    frame.width = int32_t(target->width());
    frame.height = int32_t(target->height());
    frame.draws.clear();
    frame.prims.clear();
    frame.varyings.clear();
    frame.draws.reserve(pass.draws.size());
    PrimBuilder builder(frame);
    for (uint32_t d = 0; d < pass.draws.size(); ++d) {
        const DrawCommand& draw = pass.draws[d];
        const EncoderState& state = *draw.state;
        DrawInfo info{};
        info.fragment = state.pipeline->fragmentFunction().fragment;
        info.numVaryings = std::min(state.pipeline->vertexFunction().numVaryings, kMaxVaryings);
        for (uint32_t i = 0; i < state.fragmentBufferCount; ++i) {
            info.fragmentBuffers[i] = state.fragmentBuffers[i].view();
        }
        for (uint32_t i = 0; i < kMaxTextureBindings; ++i) {
            info.textures[i] = state.textures[i];
            info.samplers[i] = state.samplers[i];
        }
        info.blend = state.pipeline->colorAttachment();
        info.sourceOver = isSourceOver(info.blend);
        // Lands at index d, the number that assemble() stamps on this draw's prims.
        frame.draws.push_back(info);
        assemble(builder, vertices, draw, d);
    }

    const int32_t tilesX = (frame.width + kTileSize - 1) / kTileSize;
    const int32_t tilesY = (frame.height + kTileSize - 1) / kTileSize;
    bins.resize(size_t(tilesX) * size_t(tilesY));
    for (std::vector<uint32_t>& bin : bins) bin.clear();
    // Prims are added in ascending order, so each bin keeps submission order. A prim is listed in
    // every tile its box touches, even where its shape misses the tile: x from 60 to 130 covers
    // columns 0 to 2.
    for (uint32_t p = 0; p < frame.prims.size(); ++p) {
        const Prim& prim = frame.prims[p];
        for (int32_t ty = prim.minY / kTileSize; ty <= prim.maxY / kTileSize; ++ty) {
            for (int32_t tx = prim.minX / kTileSize; tx <= prim.maxX / kTileSize; ++tx) {
                bins[size_t(ty) * size_t(tilesX) + size_t(tx)].push_back(p);
            }
        }
    }
    // The lambda refers to locals of this call, so run() has to finish every tile before it
    // returns.
    workers.run(uint32_t(bins.size()), [&](uint32_t tile) {
        const int32_t x0 = int32_t(tile % uint32_t(tilesX)) * kTileSize;
        const int32_t y0 = int32_t(tile / uint32_t(tilesX)) * kTileSize;
        const int32_t x1 = std::min(x0 + kTileSize, frame.width) - 1;
        const int32_t y1 = std::min(y0 + kTileSize, frame.height) - 1;
        // Has to come before the tile's prims, and also runs for tiles without any.
        if (clear) clearRect(*target, clearColor, x0, y0, x1, y1);
        TileShader shader(frame, x0, y0, x1, y1);
        for (uint32_t p : bins[tile]) shader.draw(frame.prims[p]);
    });
}

}  // namespace mtl
