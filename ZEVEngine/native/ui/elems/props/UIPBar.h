#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// A progress bar of a begin cap, a stretched main part and an end cap that fills the element from one side.
// Each part draws a private copy of its material whose texture edge is cut with the progress, so the art is
// revealed rather than squeezed.
class UIPBar final : public UIProp {
public:
    static constexpr uint32_t kType = tBar;
    enum Direction : int32_t { dLeftToRight, dRightToLeft, dBottomToTop, dTopToBottom, numDirections };
    enum Part : int32_t { pBegin, pMain, pEnd, numParts };

    explicit UIPBar(UIElement* owner) : UIProp(owner) {}
    ~UIPBar() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2) override { layout(); }
    void setSize(Vec2) override { layout(); }
    void onResize(Vec2) override { layout(); }
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    void releaseGraphics() override;

    // Unknown names leave their part out; the step (0..1, 0 for none) quantises the drawn progress.
    void setup(const char* mainName, const char* beginName, const char* endName, int32_t direction, bool nearest,
               float step);
    // Clamped to 0..100; a change below 0.001 is ignored.
    void setProgress(float percent);
    float getProgress() const { return mProgress; }
    void setColor(uint32_t argb);
    // The parts' lengths added along the direction, the last part's thickness across; (0, 0) before setup.
    Vec2 getRealSize() const;
    void setAddEffect(bool on);
    Sprite* getPartSprite(int32_t part) const {
        return part >= 0 && part < numParts ? mParts[part].sprite.get() : nullptr;
    }

private:
    struct PartInfo {
        lifetime::TrackedRef<Sprite> sprite;
        float share = 0.0f;
        float baseX = 0.0f;
        float width = 0.0f;
        float texWidth = 0.0f;
        float baseY = 0.0f;
        float height = 0.0f;
        float texHeight = 0.0f;
        float uMin = 0.0f;  // the full picture's left and top texture edges
        float vMin = 0.0f;
    };

    bool horizontal() const { return mDirection == dLeftToRight || mDirection == dRightToLeft; }
    void layout();
    void draw();

    PartInfo mParts[numParts];
    float mProgress = 0.0f;
    int32_t mDirection = numDirections;
    float mStep = 0.0f;
    bool mAddEffect = false;
};
