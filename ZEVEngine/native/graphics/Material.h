#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_string.h"

class Texture;

// Materials: a named, reference-counted view of a rectangle of a texture with a drawing offset, registered by
// name. The last release takes the material out of the registry and releases its texture.
class Material : public RefCount {
public:
    static constexpr uint32_t kMaxMaterials = 24576;
    using Name = SimpleString<64>;

    // Back to the registry's pool.
    void destroy() override;

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();

    // A new material over the whole texture (first reference); a registered name answers the registered
    // material without a new reference; null for a missing texture, a too long name or a full pool.
    static Material* create(Texture* texture, const char* name);
    // The registered material of that name (no reference added), else the name with ".png" appended.
    static Material* get(const char* name);

    const char* getName() const { return mName.c_str(); }
    Texture* getTexture() const { return mTexture; }
    float getUMin() const { return mUMin; }
    float getVMin() const { return mVMin; }
    float getUMax() const { return mUMax; }
    float getVMax() const { return mVMax; }
    int16_t getOffsetX() const { return mOffsetX; }
    int16_t getOffsetY() const { return mOffsetY; }
    void setUV(float uMin, float vMin, float uMax, float vMax);
    void setOffset(int16_t x, int16_t y);

private:
    Material() = default;
    ~Material() override;

    Name mName;
    Texture* mTexture = nullptr;
    float mUMin = 0.0f;
    float mVMin = 0.0f;
    float mUMax = 1.0f;
    float mVMax = 1.0f;
    int16_t mOffsetX = 0;
    int16_t mOffsetY = 0;
};
