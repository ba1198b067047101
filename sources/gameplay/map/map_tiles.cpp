/*
 * Shows the map as six sprites, three across and two down, with pictures chosen by surface kind,
 * and takes them down again. createSprites appends to gTiles without emptying it, so
 * destroySprites has to run before another set is made, or both sets stand together.
 */
#include <cstdio>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameplay/map/map.h"

namespace {

constexpr int32_t kTileLayer = 1000;
constexpr int32_t kNumTiles = 6;
constexpr float kTilePositions[kNumTiles][2] = {{0, 0}, {2048, 0}, {4096, 0}, {0, 2048}, {2048, 2048}, {4096, 2048}};

// Scripts may end any sprite, a tile included: the tiles are held by tracked reference.
SimpleArray<lifetime::TrackedRef<Sprite>, 32> gTiles;

const char* surfacePrefix(int32_t kind) {
    switch (kind) {
        case 1:
            return "crystals_";
        case 2:
            return "winter_";
        case 3:
            return "lava_";
        default:
            return "";
    }
}

}  // namespace

namespace map {

bool createSprites(int32_t kind) {
    bool all = true;
    for (int32_t i = 0; i < kNumTiles; ++i) {
        char name[64];
        // The tile index picks both picture and place: kind 2 with i = 3 asks for
        // "winter_map_tile_3" and puts it at (0, 2048).
        std::snprintf(name, sizeof(name), "%smap_tile_%d", surfacePrefix(kind), i);
        Material* tileMat = Material::get(name);
        // A tile whose picture is missing or damaged is left out; the map goes on without it.
        if (!tileMat) {
            ZEV_LOG_ERROR("Map tile '%s' did not load; the map is drawn without it\n", name);
            all = false;
            continue;
        }
        Sprite* sprite = Sprite::create(tileMat, kTileLayer);
        if (!sprite) {
            all = false;
            continue;
        }
        sprite->setPosition(kTilePositions[i][0], kTilePositions[i][1]);
        // A sprite the full list can't take is removed at once, since destroySprites reaches only
        // the sprites listed in gTiles.
        if (!gTiles.add(lifetime::TrackedRef<Sprite>(sprite))) Sprite::remove(sprite);
    }
    return all;
}

void destroySprites() {
    for (lifetime::TrackedRef<Sprite>& tile : gTiles) {
        Sprite::remove(tile.get());
        tile = {};
    }
    gTiles.clear();
}

int32_t getNumTileSprites() {
    int32_t standing = 0;
    // A tile ended elsewhere leaves a null reference in the list, so the count can be lower than
    // the list's length.
    for (const lifetime::TrackedRef<Sprite>& tile : gTiles) standing += tile.get() != nullptr;
    return standing;
}

}  // namespace map
