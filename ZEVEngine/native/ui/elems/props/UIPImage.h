#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// Shows one material in the element's rectangle.
class UIPImage final : public UIProp {
public:
    static constexpr uint32_t kType = tImage;

    explicit UIPImage(UIElement* owner) : UIProp(owner) {}
    ~UIPImage() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2 globalPosition) override;
    void setSize(Vec2 size) override;
    void onResize(Vec2 ratio) override;
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    void releaseGraphics() override;

    // An unknown name is logged with the element's path and changes nothing.
    void setMaterial(const char* name, bool resize);
    // The same with the material itself (not null).
    void setMaterialObject(Material* material, bool resize);
    Material* getMaterial() const;
    void setAddEffect(bool on);
    void setNearestFiltering(bool on);
    void setFlipX(bool on);
    void setFlipY(bool on);
    void setColor(uint32_t argb);
    void setAngle(float angle);
    float getAngle() const { return mAngle; }
    bool adjustSpriteColor(float hue, float saturation, float brightness);
    // Null once the sprite ended, whoever ended it.
    Sprite* getImageSprite() const { return mSprite.get(); }

private:
    void setSpriteFlag(bool& stored, bool on, uint16_t bits);

    lifetime::TrackedRef<Sprite> mSprite;
    bool mAddEffect = false;
    bool mNearestFiltering = false;
    bool mFlipX = false;
    bool mFlipY = false;
    float mAngle = 0.0f;
};
