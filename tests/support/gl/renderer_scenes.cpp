/*
 * Builds the renderer's test scenes as plain data: lists of quads and, for one scene, the textures
 * they name. Positions fill a 64 x 64 frame. The scenes use fixed numbers and simple arithmetic,
 * so each back-end is given the same input.
 */
#include "tests/support/gl/renderer_scenes.h"

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace support {

namespace {

// Overlapping quads with edges off the pixel grid, normal and additive blending.
Scene overlapScene() {
    return {"overlap",
            {{3.25f, 5.5f, 40.5f, 30.25f, 0xff2040ff, bmNormal},
             {20.75f, 17.4f, 37.0f, 39.1f, 0x30c0f080, bmNormal},
             {9.5f, 33.6f, 25.2f, 20.0f, 0x80602060, bmAdditive},
             {0, 60, 64, 4, 0x20ff2040, bmAdditive}}};
}

// A 4 x 4 texture of 16 colours in each uploadable format, each over a quarter of the frame.
Scene textureFormatsScene() {
    Scene scene{"texture_formats", {}};
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> rgba4444;
    std::vector<uint8_t> rgb565;
    // The channels change at different rates, so swapped channels or texels show up. Texel 1 is
    // (17, 239, 53, 255). Alpha alternates between 136 and 255, both of which four bits can hold
    // exactly (8 and 15).
    for (uint32_t i = 0; i < 16; ++i) {
        const uint8_t r = uint8_t(i * 17);
        const uint8_t g = uint8_t(255 - i * 16);
        const uint8_t b = uint8_t((i * 53) & 0xff);
        const uint8_t a = uint8_t(i % 2 ? 255 : 136);
        rgba.insert(rgba.end(), {r, g, b, a});
        rgb.insert(rgb.end(), {r, g, b});
        // Texel 1 packs to 0x1e3f, stored low byte first as 3f 1e.
        const uint16_t v4 = uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
        rgba4444.insert(rgba4444.end(), {uint8_t(v4), uint8_t(v4 >> 8)});
        // Red and blue keep five bits and green six: texel 1 gives 2, 59 and 6, packed as 0x1766.
        const uint16_t v565 = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        rgb565.insert(rgb565.end(), {uint8_t(v565), uint8_t(v565 >> 8)});
    }
    scene.textures = {{"scene_rgba8888", tfRGBA8888, 4, 4, rgba},
                      {"scene_rgb888", tfRGB888, 4, 4, rgb},
                      {"scene_rgba4444", tfRGBA4444, 4, 4, rgba4444},
                      {"scene_rgb565", tfRGB565, 4, 4, rgb565}};
    const char* const names[] = {"scene_rgba8888", "scene_rgb888", "scene_rgba4444", "scene_rgb565"};
    // The remainder picks the column and the quotient the row: texture 1 lands at (32, 0) and
    // texture 2 at (0, 32).
    for (int i = 0; i < 4; ++i) {
        scene.quads.push_back({float(i % 2) * 32, float(i / 2) * 32, 32, 32, 0xffffffff, bmNormal, 0xffffffff,
                               names[i]});
    }
    return scene;
}

}  // namespace

Scene blendModesScene() {
    Scene scene{"blend_modes", {}};
    for (int32_t mode = 0; mode < 8; ++mode) {
        const float x = float(mode) * 8.0f;
        // The background fills the whole column, and the blended quad covers only y 16 to 48,
        // leaving plain background above and below it to compare with.
        scene.quads.push_back({x, 0, 8, 64, 0x4080c0a0, bmReplace});
        scene.quads.push_back({x, 16, 8, 32, 0xc0603080, mode});
    }
    return scene;
}

const std::vector<Scene>& rendererScenes() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<Scene> kScenes = {blendModesScene(), overlapScene(), textureFormatsScene()};
    return kScenes;
}

}  // namespace support
