#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// A text rendered into one texture and placed in the element by a content mode. Inline picture and box tags
// become child elements "emb_1", "emb_2" ... over the boxes the renderer kept free.
class UIPText final : public UIProp {
public:
    static constexpr uint32_t kType = tText;
    enum ContentMode : int32_t { cmParentFit, cmDockLeftTop, cmDockLeftCenter, cmDockCenter, numContentModes };

    explicit UIPText(UIElement* owner) : UIProp(owner) {}
    ~UIPText() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2 globalPosition) override;
    void setSize(Vec2 size) override;
    void onResize(Vec2 ratio) override;
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    void releaseGraphics() override;

    // A box component of 0 or less takes the element's. False for a null text, an empty font name, a size of 0
    // or a text the renderer refuses (the old picture then stays); an empty text removes the picture.
    bool setup(const char* text, const char* fontName, int32_t fontSize, uint32_t color, Vec2 box, int32_t contentMode,
               bool alignCenter, bool renderOption);
    bool change(const char* text);
    // The same for zero-terminated code points.
    bool fillText(const uint32_t* text);

    const char* getFontName() const { return mFontName.c_str(); }
    int32_t getFontSize() const { return mFontSize; }
    uint32_t getFontColor() const { return mColor; }
    void setFontColor(uint32_t color) { mColor = color; }
    bool isAlignCenter() const { return mAlignCenter; }
    int32_t getContentMode() const { return mContentMode; }
    void setAngle(float angle);
    float getAngle() const { return mAngle; }
    Sprite* getTextSprite() const { return mSprite.get(); }
    // False hides the picture whatever the element's visibility; true gives it the element's again.
    void setTextVisible(bool visible);

private:
    bool render(const void* text, bool wide);
    void removeEmbedded();
    void place();

    lifetime::TrackedRef<Sprite> mSprite;
    int32_t mContentMode = cmParentFit;
    SimpleString<32> mFontName{"Bender"};
    int32_t mFontSize = 14;
    uint32_t mColor = 0xFFFFFFFFu;
    bool mAlignCenter = false;
    bool mRenderOption = false;
    bool mTextVisible = true;
    float mMaxWidth = 0.0f;
    float mMaxHeight = 0.0f;
    float mAngle = 0.0f;
};
