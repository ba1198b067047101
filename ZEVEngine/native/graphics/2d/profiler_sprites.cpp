/*
 * Supplies the profiler with three callbacks that show, measure and hide its texts as sprites.
 * Each text slot owns one tracked sprite, and new text means a new sprite, not a changed one.
 * Between install and uninstall the profiler holds a pointer to the constant callback table.
 */
#include "ZEVEngine/native/graphics/2d/profiler_sprites.h"

#include <cstdint>
#include <limits>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/tools/profiler.h"

namespace {

constexpr const char* kFont = "Bender";
constexpr int32_t kFontSize = 22;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr int32_t kTopLayer = std::numeric_limits<int32_t>::max();
constexpr uint16_t kSpriteFlags = 6;
constexpr int32_t kMaxTextWidth = 1024;

// Scripts may end any sprite: the profiler's texts are held by tracked reference.
lifetime::TrackedRef<Sprite> gSprites[2];

// The old sprite goes first, so a null or empty text simply clears the slot. The slot value is the
// index into gSprites and must be 0 or 1.
void replace(profiler::TextSlot slot, const char* text, float x, float y) {
    Sprite::remove(gSprites[slot].get());
    gSprites[slot] = {};
    if (!text || !*text) return;
    placed_sprites::TextValues values;
    values.maxWidth = kMaxTextWidth;
    gSprites[slot] = lifetime::TrackedRef<Sprite>(
        placed_sprites::createText(text, values, kTopLayer, x, y, kSpriteFlags, kFont, kFontSize, kWhite, 0));
}

float height(profiler::TextSlot slot) {
    const Sprite* sprite = gSprites[slot].get();
    return sprite ? sprite->getHeight() : 0.0f;
}

void setVisible(profiler::TextSlot slot, bool visible) {
    if (Sprite* sprite = gSprites[slot].get()) sprite->setVisible(visible);
}

constexpr profiler::TextSprites kTextSprites{replace, height, setVisible};

}  // namespace

namespace profiler_sprites {

void install() { profiler::setTextSprites(&kTextSprites); }

// Empty texts end both sprites before the callbacks are taken away.
void uninstall() {
    replace(profiler::tsMain, "", 0.0f, 0.0f);
    replace(profiler::tsStats, "", 0.0f, 0.0f);
    profiler::setTextSprites(nullptr);
}

}  // namespace profiler_sprites
