/*
 * Builds a stretchable frame from up to nine sprites and keeps it fitted to the owner's rectangle.
 * setup() finds a material for each part, drops the old sprites and makes new ones; later changes
 * of place or size end in layout(), which works from the owner's rectangle and the sprites'
 * present sizes. The sprites are tracked references that can end elsewhere, so the code reads them
 * through standing() and counts an absent part as zero wide and high.
 */
#include "ZEVEngine/native/ui/elems/props/UIPScaledBg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/part_sprites.h"

namespace {

// Indexed by UIPScaledBg::Part, so the order here must match that enum.
constexpr const char* kSuffixes[UIPScaledBg::numParts] = {"lt", "ct", "rt", "lc", "c", "rc", "lb", "cb", "rb"};

// A part's measure: its sprite's size rounded to whole units; 0 for an absent part.
float widthOf(const Sprite* s) { return s ? std::floor(s->getWidth() + 0.5f) : 0.0f; }
float heightOf(const Sprite* s) { return s ? std::floor(s->getHeight() + 0.5f) : 0.0f; }

using Parts = std::array<Sprite*, UIPScaledBg::numParts>;

// The parts' sprites that still stand; null for a part left out or whose sprite ended.
Parts standing(const lifetime::TrackedRef<Sprite> (&parts)[UIPScaledBg::numParts]) {
    Parts sprites{};
    for (int32_t i = 0; i < UIPScaledBg::numParts; ++i) sprites[i] = parts[i].get();
    return sprites;
}

// The pattern with its one "%s" replaced by the suffix ("%%" stands for "%"); false for any other conversion, so
// that a script's text is never a format of its own, or a name of 64 characters or more.
bool fillPattern(const char* pattern, const char* suffix, std::string& name) {
    // "bg_%s" with "lt" gives "bg_lt". A second "%s", or a lone "%" at the end, returns false and
    // leaves the name half built, so the caller must not use it then.
    name.clear();
    bool filled = false;
    for (const char* c = pattern; *c; ++c) {
        if (*c != '%') {
            name += *c;
            continue;
        }
        if (c[1] == '%') {
            name += '%';
        } else if (c[1] == 's' && !filled) {
            name += suffix;
            filled = true;
        } else {
            return false;
        }
        ++c;
    }
    return name.size() < 64;
}

void put(Sprite* s, float x, float y) {
    if (s) s->setPosition(x, y);
}

}  // namespace

void UIPScaledBg::setup(const char* pattern, bool nearest) {
    Material* materials[numParts] = {};
    std::string name;
    for (int32_t i = 0; i < numParts && pattern; ++i) {
        if (!fillPattern(pattern, kSuffixes[i], name)) {
            ZEV_LOG_ERROR("Scaled background pattern '%s' must hold one %%s and be shorter than 64 characters\n",
                          pattern);
            // The first suffix is as long as any other, so a bad pattern already fails on the
            // first part. No material is found then: the old frame still goes and nothing replaces
            // it.
            break;
        }
        materials[i] = Material::get(name.c_str());
    }
    releaseGraphics();
    for (int32_t i = 0; i < numParts; ++i) {
        if (!materials[i]) continue;
        Sprite* sprite = createSprite(materials[i], 0);
        // Materials without a sprite end up as a null reference, which layout() treats like a part
        // left out.
        mParts[i] = lifetime::TrackedRef<Sprite>(sprite);
        if (sprite && nearest) sprite->addFlags(sfNearestFilter);
    }
    layout();
}

void UIPScaledBg::layout() {
    if (!mOwner) return;
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    // Whole units keep neighbouring parts on shared edges: a corner at 10.7 and a width of 200.9
    // give X = 10, W = 200 and R = 210.
    const float X = std::trunc(corner.x);
    const float Y = std::trunc(corner.y);
    const float W = std::trunc(size.x);
    const float H = std::trunc(size.y);
    const float R = X + W;
    const float B = Y + H;
    const auto parts = standing(mParts);
    Sprite* const* p = parts.data();

    put(p[pLT], X, Y);
    put(p[pRT], R - widthOf(p[pRT]), Y);
    put(p[pLB], X, B - heightOf(p[pLB]));
    put(p[pRB], R - widthOf(p[pRT]), B - heightOf(p[pLB]));
    // The edge takes what the corners leave: with W = 200 and corners 16 wide it starts at X + 16
    // and is 168 wide. Its height stays its own.
    if (Sprite* ct = p[pCT]) {
        ct->setPosition(X + widthOf(p[pLT]), Y);
        ct->setSize(W - widthOf(p[pLT]) - widthOf(p[pRT]), ct->getHeight());
    }
    if (Sprite* cb = p[pCB]) {
        cb->setPosition(X + widthOf(p[pLB]), B - heightOf(cb));
        cb->setSize(W - widthOf(p[pLB]) - widthOf(p[pRB]), cb->getHeight());
    }
    // A side's top and bottom come from its corner, else from the edge across the top or bottom.
    auto top = [&](Sprite* corner) { return corner ? heightOf(corner) : heightOf(p[pCT]); };
    auto bottom = [&](Sprite* corner) { return corner ? heightOf(corner) : heightOf(p[pCB]); };
    if (Sprite* lc = p[pLC]) {
        lc->setPosition(X, Y + top(p[pLT]));
        lc->setSize(lc->getWidth(), H - top(p[pLT]) - bottom(p[pLB]));
    }
    if (Sprite* rc = p[pRC]) {
        rc->setPosition(R - widthOf(rc), Y + top(p[pRT]));
        rc->setSize(rc->getWidth(), H - top(p[pRT]) - bottom(p[pRB]));
    }
    // The centre comes last because it reads the places and sizes just given to the edges. It
    // needs top and bottom, or else left and right; with neither pair it stays as it was.
    Sprite* c = p[pC];
    if (!c) return;
    if (p[pCT] && p[pCB]) {
        const float x = std::min(p[pCT]->getX(), p[pCB]->getX());
        const float y = p[pCT]->getY() + p[pCT]->getHeight();
        c->setPosition(x, y);
        c->setSize(std::max(p[pCT]->getWidth(), p[pCB]->getWidth()), p[pCB]->getY() - y);
    } else if (p[pLC] && p[pRC]) {
        const float x = p[pLC]->getX() + p[pLC]->getWidth();
        const float y = std::min(p[pLC]->getY(), p[pRC]->getY());
        c->setPosition(x, y);
        c->setSize(p[pRC]->getX() - x, std::max(p[pLC]->getHeight(), p[pRC]->getHeight()));
    }
}

void UIPScaledBg::onResize(Vec2 ratio) {
    // The scaling lasts for the corners and for the thickness of the edges; layout() then sets the
    // edges' length anew from the owner.
    for (Sprite* s : standing(mParts))
        if (s) s->setSize(s->getWidth() * ratio.x, s->getHeight() * ratio.y);
    layout();
}

// The temporary array lives until the end of the full expression, so the pointer holds for the
// whole call.
void UIPScaledBg::setVisible(bool visible) { part_sprites::setVisible(standing(mParts).data(), numParts, visible); }

void UIPScaledBg::setLayer(int32_t globalLayer) {
    for (Sprite* s : standing(mParts))
        if (s) s->setLayer(globalLayer);
}

void UIPScaledBg::setAlpha(float alpha) { part_sprites::setAlpha(standing(mParts).data(), numParts, alpha); }

void UIPScaledBg::adjustColor(float hue, float saturation, float brightness) {
    part_sprites::adjustColor(standing(mParts).data(), numParts, hue, saturation, brightness);
}

void UIPScaledBg::releaseGraphics() {
    for (lifetime::TrackedRef<Sprite>& s : mParts) part_sprites::remove(s);
}
