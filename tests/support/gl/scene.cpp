/*
 * Gives two pictures of one list of quads: expectedImage blends them in software, and SceneDrawer
 * sends them through the engine's renderer. Both take the quads in list order and turn colours
 * into floats with toColor, and the shader multiplies texture by vertex colour just as the
 * software loop does, so the results can be compared. SceneDrawer makes its shader once and keeps
 * one small texture per plain colour until it is destroyed. drawFrame registers the scene's own
 * textures first, because drawQuads finds them by name, and releases them after the pixels are
 * read.
 */
#include "tests/support/gl/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace support {

// The attribute names must stay equal to kNames in the SceneDrawer constructor, which also looks
// up "vp" by name.
const char* const kSceneVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
uniform mat4 vp;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_Position = vp * vec4(position, 0.0, 1.0);
    vTexCoord = texCoord;
    vColor = color;
}
)";

const char* const kSceneFragmentShader = R"(
precision mediump float;
uniform sampler2D tex;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(tex, vTexCoord) * vColor;
}
)";

namespace {

// Channels in the order r, g, b, a; blend relies on alpha being at index 3.
struct Color {
    float c[4];
};

Color toColor(uint32_t rgba) {
    return {{float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f, float((rgba >> 8) & 0xff) / 255.0f,
             float(rgba & 0xff) / 255.0f}};
}

// GL blending of one channel with the blend mode's factors.
float blend(int32_t mode, const Color& src, const Color& dst, int channel) {
    const float s = src.c[channel];
    const float d = dst.c[channel];
    // Source alpha weighs the alpha channel too, so stored alpha can drop: 0.5 over 1.0 in the
    // default mode gives 0.5 * 0.5 + 1.0 * 0.5 = 0.75.
    const float sa = src.c[3];
    // A result may pass 1, as 0.8 + 0.5 does in mode 1, so the caller clamps. A mode without a
    // case of its own, 0 included, is blended by source alpha.
    switch (mode) {
        case 1: return s * sa + d;
        case 2: return s * d;
        case 3: return s * (1.0f - d) + d;
        case 4: return s * d + d;
        case 5: return s * d + d * sa;
        case 6: return s;
        default: return s * sa + d * (1.0f - sa);
    }
}

// Handed to the renderer as raw memory, so the field order must agree with vertex_layout::kSprite
// and with kNames.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// Texel (x, y) of a scene texture as 0xRRGGBBAA; the 16-bit formats hold red in their top bits.
uint32_t texelOf(const SceneTexture& texture, uint32_t x, uint32_t y) {
    // Start of the whole image, not of one row: each case adds the full offset of the texel. The
    // caller keeps x and y inside the texture.
    const uint8_t* row = texture.pixels.data();
    switch (texture.format) {
        case tfRGBA8888: {
            const uint8_t* p = row + (size_t(y) * texture.width + x) * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        case tfRGB888: {
            const uint8_t* p = row + (size_t(y) * texture.width + x) * 3;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | 0xff;
        }
        case tfRGBA4444: {
            const uint8_t* p = row + (size_t(y) * texture.width + x) * 2;
            // The low byte comes first: bytes 0x0f, 0xf8 make 0xf80f, which is red 15, green 8,
            // blue 0, alpha 15. Times 17 spreads 0..15 over 0..255, so green becomes 136.
            const uint32_t v = uint32_t(p[0] | (p[1] << 8));
            return ((v >> 12) * 17) << 24 | (((v >> 8) & 15) * 17) << 16 | (((v >> 4) & 15) * 17) << 8 | (v & 15) * 17;
        }
        default: {
            const uint8_t* p = row + (size_t(y) * texture.width + x) * 2;
            const uint32_t v = uint32_t(p[0] | (p[1] << 8));
            // Rounds to the nearest step instead of cutting off: 16 of 31 is 131.6 and becomes
            // 132.
            const auto scale = [](uint32_t c, uint32_t max) { return uint32_t(std::lround(c * 255.0 / max)); };
            return scale(v >> 11, 31) << 24 | scale((v >> 5) & 63, 63) << 16 | scale(v & 31, 31) << 8 | 0xff;
        }
    }
}

const SceneTexture* sceneTexture(const Scene& scene, const std::string& name) {
    for (const SceneTexture& texture : scene.textures) {
        if (texture.name == name) return &texture;
    }
    return nullptr;
}

}  // namespace

Image expectedImage(const Scene& scene, int32_t width, int32_t height) {
    Image image(width, height, 0x000000ff);
    for (const SceneQuad& quad : scene.quads) {
        const SceneTexture* texture = quad.textureName.empty() ? nullptr : sceneTexture(scene, quad.textureName);
        // An empty name means a plain colour and goes on with a null texture; only a name the
        // scene does not hold skips the quad.
        if (!quad.textureName.empty() && !texture) continue;
        const Color vertex = toColor(quad.color);
        // Pixel centres inside the quad are covered.
        const int32_t x0 = int32_t(std::ceil(quad.x - 0.5f));
        // The range is half-open, so quads that share an edge never cover the same pixel. A top at
        // 0.5 with height 1 gives rows 0 to 1, which is row 0 alone, its centre lying exactly on
        // the edge.
        const int32_t y0 = int32_t(std::ceil(quad.y - 0.5f));
        const int32_t x1 = int32_t(std::ceil(quad.x + quad.width - 0.5f));
        const int32_t y1 = int32_t(std::ceil(quad.y + quad.height - 0.5f));
        for (int32_t y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int32_t x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                // Nearest texel of the pixel centre over the texture's whole size.
                uint32_t texelColor = quad.textureColor;
                if (texture) {
                    const float u = (float(x) + 0.5f - quad.x) / quad.width;
                    const float v = (float(y) + 0.5f - quad.y) / quad.height;
                    // The minimum keeps a coordinate that rounds up to 1.0 on the last texel. For
                    // a quad at x 16, 32 wide, over 2 texels, pixel 32 gives u = 16.5 / 32 = 0.516
                    // and so texel 1.
                    texelColor = texelOf(*texture, std::min(uint32_t(u * float(texture->width)), texture->width - 1),
                                         std::min(uint32_t(v * float(texture->height)), texture->height - 1));
                }
                const Color texel = toColor(texelColor);
                Color src{};
                for (int c = 0; c < 4; ++c) src.c[c] = vertex.c[c] * texel.c[c];
                uint8_t* p = image.at(x, y);
                // Each quad blends onto the 8-bit result of the ones before it, so rounding adds
                // up quad by quad.
                const Color dst{{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}};
                for (int c = 0; c < 4; ++c) {
                    p[c] = uint8_t(std::lround(std::clamp(blend(quad.blendMode, src, dst, c), 0.0f, 1.0f) * 255.0f));
                }
            }
        }
    }
    return image;
}

SceneDrawer::SceneDrawer() {
    const Render* render = render::getRender();
    if (render && render->getAPI() == raMetal) {
        // The library's sprite functions take the same vertices and draw texture times colour too.
        mShader = createShaderFromFunctions("sceneQuad", "vertexSprite", "fragmentSprite", vertex_layout::kSprite);
        // A shader that is not ready is dropped here, so that ok() reports false and the
        // destructor has nothing to release twice.
        if (mShader && mShader->getState() != ssReady) {
            mShader->release();
            mShader = nullptr;
        }
        // This path uses a fixed buffer index where the other one asks the shader for a uniform
        // location.
        mVPLocation = kMetalVPIndex;
        return;
    }
    mShader = createShader("sceneQuad");
    if (!mShader) return;
    static const char* const kNames[] = {"position", "texCoord", "color"};
    mShader->createImpl(kSceneVertexShader, uint32_t(std::strlen(kSceneVertexShader)), kSceneFragmentShader,
                        uint32_t(std::strlen(kSceneFragmentShader)), vertex_layout::kSprite, kNames, 3);
    if (mShader->getState() != ssReady) {
        mShader->release();
        mShader = nullptr;
        return;
    }
    mVPLocation = mShader->getUniformID("vp");
}

SceneDrawer::~SceneDrawer() {
    for (auto& [color, texture] : mTextures) texture->release();
    if (mShader) mShader->release();
}

// Makes the 2 × 2 texture of a colour on first use and returns the cached one afterwards; the
// drawer holds the reference until its destructor. The fill word has its bytes reversed:
// 0x11223344 becomes 0x44332211.
Texture* SceneDrawer::textureOf(uint32_t color) {
    auto found = mTextures.find(color);
    if (found != mTextures.end()) return found->second;
    // RGBA8888 fill colours are little-endian words: red in the low byte.
    const uint32_t fill = (color >> 24) | ((color >> 8) & 0xff00) | ((color << 8) & 0xff0000) | (color << 24);
    char name[32];
    std::snprintf(name, sizeof(name), "scene_%08x", color);
    Texture* texture = Texture::create(tfRGBA8888, 2, 2, fill, name);
    mTextures[color] = texture;
    return texture;
}

void SceneDrawer::drawQuads(const Scene& scene) {
    Render* render = render::getRender();
    if (!render || !mShader) return;
    const glm::mat4 vp = render->getCamera2D()->getViewMatrix();
    for (const SceneQuad& quad : scene.quads) {
        const Color c = toColor(quad.color);
        const float l = quad.x;
        const float t = quad.y;
        const float r = quad.x + quad.width;
        const float b = quad.y + quad.height;
        // Two triangles sharing the edge from bottom-left to top-right. v is 0 at the top,
        // matching the top-down rows that expectedImage reads.
        const Vertex vertices[6] = {
            {l, t, 0, 0, c.c[0], c.c[1], c.c[2], c.c[3]}, {r, t, 1, 0, c.c[0], c.c[1], c.c[2], c.c[3]},
            {l, b, 0, 1, c.c[0], c.c[1], c.c[2], c.c[3]}, {l, b, 0, 1, c.c[0], c.c[1], c.c[2], c.c[3]},
            {r, t, 1, 0, c.c[0], c.c[1], c.c[2], c.c[3]}, {r, b, 1, 1, c.c[0], c.c[1], c.c[2], c.c[3]}};
        // Named textures come from the engine's registry, so a quad may also name one that the
        // scene did not make; expectedImage leaves such quads out.
        render->bindTexture(quad.textureName.empty() ? textureOf(quad.textureColor)
                                                     : Texture::get(quad.textureName.c_str()),
                            0);
        render->setTextureFilter(tfNearest, tfNearest);
        render->setBlendMode(quad.blendMode);
        render->setShader(mShader, vertices);
        mShader->setUniformParam(mVPLocation, &vp[0][0], utMatrix4, 1, false);
        Mesh::drawVertices(vertices, 6, ptTriangleList);
    }
}

// Needs a running renderer. The textures are registered before the quads look them up, and the
// pixels are read between endFrame and finishFrame.
Image SceneDrawer::drawFrame(RenderRig& rig, const Scene& scene) {
    Render* render = render::getRender();
    std::vector<Texture*> made;
    for (const SceneTexture& texture : scene.textures) {
        Texture* created = createTexture(texture.name.c_str());
        if (!created) continue;
        created->createImpl(texture.format, texture.width, texture.height, texture.pixels.data(),
                            uint32_t(texture.pixels.size()));
        // The pointer that addTexture returns replaces the one passed in, and it is this one that
        // is released at the end.
        if ((created = addTexture(created))) made.push_back(created);
    }
    rig.startFrame();
    render->beginFrame();
    // The renderer's passes leave the state every frame starts the quads from: depth test and culling off.
    render->draw();
    drawQuads(scene);
    render->endFrame();
    Image image = rig.readPixels();
    rig.finishFrame();
    for (Texture* texture : made) texture->release();
    return image;
}

}  // namespace support
