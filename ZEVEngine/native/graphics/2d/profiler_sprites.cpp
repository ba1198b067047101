#include "ZEVEngine/native/graphics/2d/profiler_sprites.h"

#include <cstdint>
#include <limits>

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

Sprite* gSprites[2] = {};

void replace(profiler::TextSlot slot, const char* text, float x, float y) {
    if (gSprites[slot]) Sprite::remove(gSprites[slot]);
    gSprites[slot] = nullptr;
    if (!text || !*text) return;
    placed_sprites::TextValues values;
    values.maxWidth = kMaxTextWidth;
    gSprites[slot] = placed_sprites::createText(text, values, kTopLayer, x, y, kSpriteFlags, kFont, kFontSize, kWhite, 0);
}

float height(profiler::TextSlot slot) { return gSprites[slot] ? gSprites[slot]->getHeight() : 0.0f; }

void setVisible(profiler::TextSlot slot, bool visible) {
    if (gSprites[slot]) gSprites[slot]->setVisible(visible);
}

constexpr profiler::TextSprites kTextSprites{replace, height, setVisible};

}  // namespace

namespace profiler_sprites {

void install() { profiler::setTextSprites(&kTextSprites); }

void uninstall() {
    replace(profiler::tsMain, "", 0.0f, 0.0f);
    replace(profiler::tsStats, "", 0.0f, 0.0f);
    profiler::setTextSprites(nullptr);
}

}  // namespace profiler_sprites
