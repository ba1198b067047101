#pragma once

#include <memory>

#include "ZEVEngine/native/graphics/render/Texture.h"
#include "frameworks/Metal/MetalFrameHost.h"

// A texture on the Metal view's device. RGB 8-8-8 images are widened to RGBA on creation; copying from the
// screen does nothing.
class TextureMT final : public Texture {
public:
    TextureMT() = default;
    ~TextureMT() override = default;

    bool updateSubImage(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* pixels) override;
    void bind(uint32_t unit) override;
    void unbind(uint32_t unit) override;
    void copyFromScreen(TexturePoint dstXY, TexturePoint dstDXDY, TexturePoint srcXY) override;
    void createImpl(uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size) override;

    const std::shared_ptr<MTLTexture>& getMetalTexture() const { return mTexture; }

private:
    // Makes the device texture from pixels laid out at the rounded size.
    void createMetalTexture(const void* pixels);

    std::shared_ptr<MTLTexture> mTexture;
};

namespace mt {

const TextureBackend* getTextureBackend();

}  // namespace mt
