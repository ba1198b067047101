#pragma once

#include <vector>

#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/map/GamePosition.h"

class Material;
class Sprite;

// The walls of one placement drag, moved as a group; each stands over a ground rectangle on layer 1001 that is
// green where a 2 x 2 footprint fits and red where it does not. Walls and their sprites stay the scripts'; one
// that ends meanwhile is skipped, and so is a ground rectangle or a material that a script ended.
class WallsHelper {
public:
    static WallsHelper* getInstance();

    // A wall without its position or its sprite is refused (logged).
    void addWall(GamePosition* wall, Sprite* wallSprite, const Vec2& offset);
    // Moves every wall to cell + its offset and recolours its ground rectangle.
    void setPosition(const Vec2& cell);
    // Destroys the ground rectangles and forgets the walls and the materials.
    void clearAll();
    ~WallsHelper();

private:
    WallsHelper();
    struct Entry {
        lifetime::TrackedRef<GamePosition> wall;
        lifetime::TrackedRef<Sprite> wallSprite;
        lifetime::TrackedRef<Sprite> ground;
        Vec2 offset;
    };
    std::vector<Entry> mEntries;
    // Taken without a reference, so held by tracked reference.
    lifetime::TrackedRef<Material> mRed;
    lifetime::TrackedRef<Material> mGreen;
};
