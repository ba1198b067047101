#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"

class Shader;
class Texture;

namespace support {

// One axis-aligned quad in pixels (top-left origin): a texture times the vertex colour, blended onto what is
// below with one of the renderer's blend modes. The texture is a registered one when named (sampled nearest over
// its whole size), else one of a single colour. Colours are 0xRRGGBBAA.
struct SceneQuad {
    float x;
    float y;
    float width;
    float height;
    uint32_t color;
    int32_t blendMode;
    uint32_t textureColor = 0xffffffff;
    std::string textureName = {};
};

// A texture a scene makes for its quads: pixels of the texture format, rows top-down, tightly packed.
struct SceneTexture {
    std::string name;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> pixels;
};

// A picture as data: quads drawn in order over the frame's opaque black. Any back-end draws the same scene and
// the expected picture comes from the same data, so back-ends can be compared with each other and with it.
struct Scene {
    std::string name;
    std::vector<SceneQuad> quads;
    // Made before the frame and released after it; quads name them.
    std::vector<SceneTexture> textures = {};
};

// The picture a scene must give: the quads blended in software with the blend modes' factors (quads of a named
// texture that is not one of the scene's own are left out: their content is the test's to know).
Image expectedImage(const Scene& scene, int32_t width, int32_t height);

// Draws scenes through the engine: the bound-state cache, blend modes, a shader of the registry and
// Mesh::drawVertices from memory, inside the renderer's frame.
class SceneDrawer {
public:
    SceneDrawer();
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    bool ok() const { return mShader != nullptr; }
    // The quads only, into the current frame.
    void drawQuads(const Scene& scene);
    // A whole frame (begin, the renderer's draw, quads, end) and its picture.
    Image drawFrame(RenderRig& rig, const Scene& scene);

private:
    Texture* textureOf(uint32_t color);

    // The view-projection's vertex buffer index on Metal (the sprite functions' "projMat").
    static constexpr int32_t kMetalVPIndex = 1;

    Shader* mShader = nullptr;
    int32_t mVPLocation = -1;
    std::map<uint32_t, Texture*> mTextures;
};

// The OpenGL ES sources of the drawer's shader: sprite layout, texture times vertex colour.
extern const char* const kSceneVertexShader;
extern const char* const kSceneFragmentShader;

}  // namespace support
