/*
 * Draws the sample pictures in code from the shapes of Canvas. Tables describe the buildings and
 * turrets, and small helpers turn an entry, or a size and colours, into a finished picture. The
 * three list functions pair each picture with the name it gets in its atlas, while loadingPicture
 * returns one large scene on its own. Everything is painted from back to front, so the order of
 * the drawing calls matters. No randomness or stored state is involved, so a picture depends on
 * its table entry and the numbers here alone.
 */
#include "tools/sample_art/pictures.h"

#include <cmath>
#include <string>

namespace sample_art {

namespace {

// The shapes in building scale with this side, but the heights and stripes are in fixed pixels and
// would need adjusting along with it.
constexpr int32_t kBuildingSide = 160;
constexpr uint32_t kPad = 0x4a525a;
constexpr uint32_t kStripe = 0xf4f4f4;

// Picks the drawing branch in building. The enumerator kPad is scoped, so it doesn't clash with
// the colour constant kPad above.
enum class Shape { kBlock, kTower, kWall, kDome, kPad };

struct BuildingArt {
    // Becomes the middle of the picture's name: "wall" in band 1 gives "building_wall_1".
    const char* type;
    uint32_t color;
    Shape shape;
};

// The order here is the order of the pictures in the atlas, so moving an entry shifts the places
// of those after it.
const BuildingArt kBuildings[] = {
    {"headquarters", 0xe0b030, Shape::kDome},       {"dron_pod", 0x40c0d0, Shape::kPad},
    {"titan_mine", 0xd07030, Shape::kBlock},        {"energy_generator", 0x3070e0, Shape::kBlock},
    {"atomic_cavalry", 0x809040, Shape::kBlock},    {"titan_storage", 0xa06030, Shape::kBlock},
    {"energy_storage", 0x4050b0, Shape::kBlock},    {"shell_squadron", 0x309080, Shape::kBlock},
    {"command_center", 0xc03030, Shape::kDome},     {"star_port", 0x8040c0, Shape::kPad},
    {"academy", 0x40a040, Shape::kBlock},           {"machine_shop", 0x708060, Shape::kBlock},
    {"heavy_vehicle_factory", 0x606030, Shape::kBlock}, {"corporate_hq", 0xc050a0, Shape::kDome},
    {"gattling_tower", 0x909090, Shape::kTower},    {"rocket_launcher", 0x903030, Shape::kTower},
    {"multi_rocket", 0xa04060, Shape::kTower},      {"anti_aircraft_tower", 0x50a0d0, Shape::kTower},
    {"tesla_tower", 0x7060e0, Shape::kTower},       {"plasma_tower", 0xd040d0, Shape::kTower},
    {"wall", 0xa0a0a0, Shape::kWall},               {"tech_force_zeta", 0x90d040, Shape::kBlock},
    {"amplifying_tower", 0xe0e040, Shape::kTower},  {"helipad", 0x607080, Shape::kPad},
    {"tech_facility", 0x5040a0, Shape::kBlock},     {"hero_pad", 0xb0c8e0, Shape::kPad},
};

// The isometric diamond centred at (cx, cy), `w` wide and `w` * 0.578 high.
std::vector<Point> diamond(float cx, float cy, float w) {
    const float h = w * 0.578f;
    // Top, right, bottom, left: fillPolygon needs the corners in order around the shape.
    return {{cx, cy - h / 2}, {cx + w / 2, cy}, {cx, cy + h / 2}, {cx - w / 2, cy}};
}

// An isometric box standing on the diamond of width `w` centred at (cx, cy), `height` tall.
void box(Canvas& c, float cx, float cy, float w, float height, uint32_t color) {
    // Here cy is the middle of the foot, not of the box. The left face is darkest, the right one
    // lighter and the top brighter than the colour itself, which gives the box its depth. The top
    // is the foot's diamond moved up by the height, so its lower edges meet the upper edges of
    // both faces.
    const float h = w * 0.578f;
    c.fillPolygon({{cx - w / 2, cy}, {cx, cy + h / 2}, {cx, cy + h / 2 - height}, {cx - w / 2, cy - height}},
                  shade(color, 0.65f));
    c.fillPolygon({{cx, cy + h / 2}, {cx + w / 2, cy}, {cx + w / 2, cy - height}, {cx, cy + h / 2 - height}},
                  shade(color, 0.85f));
    c.fillPolygon(diamond(cx, cy - height, w), shade(color, 1.15f));
}

// `count` light stripes across the box's right face, from its foot up.
void stripes(Canvas& c, float cx, float cy, float w, int32_t count) {
    const float h = w * 0.578f;
    for (int32_t i = 0; i < count; ++i) {
        // Stripes are 3 thick and 7 apart, the first 6 above the foot, so the top of the last lies
        // 9 + 7 * (count - 1) above it. The box must be at least that tall to hold them all.
        const float lift = 6.0f + 7.0f * static_cast<float>(i);
        // The right face runs from 0 to 0.5 of the width, so 0.08 to 0.42 leaves an equal margin
        // at both ends.
        const float x0 = cx + w * 0.08f;
        const float x1 = cx + w * 0.42f;
        // Runs parallel to the face's foot edge, which falls from cy + h / 2 at the front corner
        // to cy at the right one.
        auto faceY = [&](float x) { return cy + h / 2 - (x - cx) * (h / w) - lift; };
        c.fillPolygon({{x0, faceY(x0)}, {x1, faceY(x1)}, {x1, faceY(x1) - 3.0f}, {x0, faceY(x0) - 3.0f}}, kStripe);
    }
}

// Draws one building at one level band, counted from 1. The pad below it is the same in every
// band; the height shows the band, and for blocks, domes and towers so does the number of stripes.
Canvas building(const BuildingArt& art, int32_t band) {
    Canvas c(kBuildingSide, kBuildingSide);
    const float side = static_cast<float>(kBuildingSide);
    // Sets the ground diamond at the bottom of the picture: 160 - 46.24 - 1 = 112.76 is its
    // middle. The space above is for the box to grow into.
    const float groundY = side - side * 0.578f / 2 - 1.0f;
    c.fillPolygon(diamond(side / 2, groundY, side - 2.0f), kPad);
    // Band 1 adds nothing to the base height; in band 2 a block goes from 34 to 48.
    const float grow = static_cast<float>(band - 1);
    switch (art.shape) {
        case Shape::kBlock:
            box(c, side / 2, groundY, side * 0.7f, 34.0f + 14.0f * grow, art.color);
            stripes(c, side / 2, groundY, side * 0.7f, band);
            break;
        case Shape::kDome: {
            // In band 1 the box's rear corner is at about y = 38 and each band lifts it by 14, so
            // from band 4 on it would be clipped at the picture's top.
            const float height = 40.0f + 14.0f * grow;
            box(c, side / 2, groundY, side * 0.75f, height, art.color);
            // Centred on the top face. The radius of 27.2 is small enough to stay inside that
            // face, so the circle doesn't spill over the sides.
            c.fillCircle(side / 2, groundY - height, side * 0.17f, shade(art.color, 1.35f));
            stripes(c, side / 2, groundY, side * 0.75f, band);
            break;
        }
        case Shape::kTower:
            // The tower grows 6 a band but its stripes climb 7, so the 5 pixels left above them in
            // band 1 shrink by one with each band.
            box(c, side / 2, groundY, side * 0.6f, 14.0f + 6.0f * grow, art.color);
            stripes(c, side / 2, groundY, side * 0.6f, band);
            break;
        case Shape::kWall:
            box(c, side / 2, groundY, side * 0.9f, 26.0f + 8.0f * grow, art.color);
            break;
        case Shape::kPad:
            c.fillPolygon(diamond(side / 2, groundY, side * 0.8f), art.color);
            c.fillPolygon(diamond(side / 2, groundY, side * 0.5f), shade(art.color, 1.3f));
            // The flat diamonds don't change, so this small box is what tells a pad's bands apart.
            box(c, side / 2, groundY, side * 0.2f, 10.0f + 8.0f * grow, shade(art.color, 0.8f));
            break;
    }
    return c;
}

struct TurretArt {
    const char* kind;
    uint32_t color;
    // 0 stands for a turret without barrels, which gets a light core instead.
    int32_t barrels;
};

const TurretArt kTurrets[] = {{"gattling", 0x707070, 2}, {"rocket", 0x903030, 1}, {"multi_rocket", 0xa04060, 3},
                              {"anti_aircraft", 0x50a0d0, 2}, {"tesla", 0x7060e0, 0}, {"plasma", 0xd040d0, 1},
                              {"amplifying", 0xe0e040, 0}};

// A turret seen from above, its barrels pointing to the right (angle 0).
Canvas turret(const TurretArt& art) {
    Canvas c(64, 64);
    for (int32_t i = 0; i < art.barrels; ++i) {
        // Centres the barrels on the middle line: two get offsets -4 and 4, three get -8, 0 and 8.
        // At 6 thick they keep a gap of 2.
        const float offset = (static_cast<float>(i) - static_cast<float>(art.barrels - 1) / 2.0f) * 8.0f;
        c.fillRect(30, 29 + offset, 32, 6, 0x303030);
    }
    // Drawn after the barrels, so the discs cover their inner ends.
    c.fillCircle(32, 32, 18, shade(art.color, 0.7f));
    c.fillCircle(32, 32, 13, art.color);
    if (art.barrels == 0) c.fillCircle(32, 32, 7, 0xf0f0ff);
    return c;
}

// Takes both by value and moves them on, so a caller that passes a moved or temporary canvas
// doesn't copy its pixels.
NamedPicture named(std::string name, Canvas picture) { return NamedPicture{std::move(name), std::move(picture)}; }

Canvas disc(int32_t side, uint32_t color, uint32_t rim) {
    Canvas c(side, side);
    const float r = static_cast<float>(side) / 2;
    c.fillCircle(r, r, r - 1, rim);
    // Leaves a rim 3 wide: side 12 gives radii 5 and 2. A side of 8 or less would leave no inner
    // disc.
    c.fillCircle(r, r, r - 4, color);
    return c;
}

Canvas star(int32_t side, uint32_t color, uint32_t rim) {
    Canvas c(side, side);
    const float r = static_cast<float>(side) / 2;
    auto points = [&](float outer, float inner) {
        std::vector<Point> tips;
        for (int32_t i = 0; i < 10; ++i) {
            // Starts straight up, as y grows downwards, and goes on in steps of 36 degrees, with
            // tips at even indices and notches at odd ones.
            const float a = -1.5708f + static_cast<float>(i) * 0.6283f;
            const float radius = i % 2 ? inner : outer;
            tips.push_back({r + radius * std::cos(a), r + radius * std::sin(a)});
        }
        return tips;
    };
    // A star is not convex: five triangles around a pentagon.
    const std::vector<Point> outer = points(r - 1, (r - 1) * 0.45f);
    // Joins each tip to the notches on both sides; i + 9 is the one before, wrapped, so tip 0 uses
    // 1 and 9.
    for (int32_t i = 0; i < 10; i += 2)
        c.fillPolygon({outer[i], outer[(i + 1) % 10], outer[(i + 9) % 10]}, rim);
    c.fillPolygon({outer[1], outer[3], outer[5], outer[7], outer[9]}, rim);
    // At 0.3 of the half side the core stays within the pentagon, whose sides are about 0.36 from
    // the centre. The body of the star has the rim's colour.
    c.fillCircle(r, r, r * 0.3f, color);
    return c;
}

Canvas button(uint32_t color) {
    Canvas c(160, 56);
    // The full area is laid down dark first; what the next fill leaves uncovered is the 3 pixel
    // border.
    c.fillRect(0, 0, 160, 56, shade(color, 0.5f));
    c.fillRect(3, 3, 154, 50, color);
    c.fillRect(3, 3, 154, 16, shade(color, 1.25f));
    return c;
}

}  // namespace

// Gives one picture for each building and band, with a building's bands next to each other.
std::vector<NamedPicture> buildingPictures() {
    std::vector<NamedPicture> list;
    for (const BuildingArt& art : kBuildings)
        for (int32_t band = 1; band <= kLevelBands; ++band)
            list.push_back(named(std::string("building_") + art.type + "_" + std::to_string(band), building(art, band)));
    return list;
}

std::vector<NamedPicture> scenePictures() {
    std::vector<NamedPicture> list;
    for (const TurretArt& art : kTurrets) list.push_back(named(std::string("turret_") + art.kind, turret(art)));
    list.push_back(named("unit_ground", disc(28, 0x60d060, 0x205020)));
    Canvas vehicle(36, 36);
    vehicle.fillRect(0, 0, 36, 36, 0x204020);
    vehicle.fillRect(4, 4, 28, 28, 0x90c060);
    // The canvas is moved from here and must not be drawn on afterwards; the same holds for the
    // others below.
    list.push_back(named("unit_vehicle", std::move(vehicle)));
    Canvas air(40, 40);
    // The smaller triangle drawn over the larger one leaves the darker colour as an outline, a
    // pattern used for several pictures here.
    air.fillPolygon({{20, 1}, {39, 38}, {1, 38}}, 0x204060);
    air.fillPolygon({{20, 9}, {33, 34}, {7, 34}}, 0x70b0f0);
    list.push_back(named("unit_air", std::move(air)));
    list.push_back(named("hero", star(64, 0xffffff, 0xff9020)));
    list.push_back(named("shot_bullet", disc(12, 0xfff080, 0xc08000)));
    Canvas rocket(28, 10);
    rocket.fillRect(0, 2, 22, 6, 0xd0d0d0);
    // The tip points to the right, the same way as the turrets' barrels at angle 0.
    rocket.fillPolygon({{22, 0}, {28, 5}, {22, 10}}, 0xe04020);
    list.push_back(named("shot_rocket", std::move(rocket)));
    list.push_back(named("shot_plasma", disc(20, 0xffd0ff, 0xc040c0)));
    Canvas bolt(32, 8);
    bolt.fillRect(0, 2, 32, 4, 0xc0c0ff);
    list.push_back(named("shot_bolt", std::move(bolt)));
    Canvas rock(64, 48);
    rock.fillPolygon({{8, 30}, {20, 10}, {44, 6}, {60, 26}, {50, 44}, {16, 44}}, 0x6a6058);
    rock.fillPolygon({{20, 14}, {42, 10}, {52, 24}, {24, 28}}, 0x8a8078);
    list.push_back(named("garbage_rock", std::move(rock)));
    Canvas scrap(64, 48);
    scrap.fillPolygon({{4, 36}, {30, 20}, {60, 34}, {34, 46}}, 0x505860);
    scrap.fillRect(18, 14, 26, 16, 0x887050);
    scrap.fillRect(30, 6, 6, 12, 0x9a9aa0);
    list.push_back(named("garbage_scrap", std::move(scrap)));
    Canvas tree(48, 64);
    tree.fillRect(21, 44, 6, 18, 0x604020);
    // The crown hides the trunk's upper part down to y = 48, so no gap can show between them.
    tree.fillPolygon({{24, 2}, {44, 48}, {4, 48}}, 0x2f7a35);
    tree.fillPolygon({{24, 10}, {36, 36}, {12, 36}}, 0x3f9a45);
    list.push_back(named("garbage_tree", std::move(tree)));
    Canvas flag(48, 80);
    flag.fillRect(6, 4, 4, 74, 0xd0d0d0);
    flag.fillRect(10, 6, 34, 22, 0x2050c0);
    flag.fillRect(10, 13, 34, 8, 0xf0f0f0);
    list.push_back(named("decoration_flag", std::move(flag)));
    Canvas statue(48, 80);
    statue.fillRect(8, 62, 32, 16, 0x808078);
    // The body reaches 2 pixels into the plinth, and the head 2 into the body, so the parts join.
    statue.fillRect(16, 24, 16, 40, 0xb0a890);
    statue.fillCircle(24, 16, 10, 0xc0b8a0);
    list.push_back(named("decoration_statue", std::move(statue)));
    Canvas marker(40, 32);
    marker.fillPolygon({{0, 0}, {40, 0}, {20, 30}}, 0x705000);
    marker.fillPolygon({{6, 3}, {34, 3}, {20, 24}}, 0xffe040);
    list.push_back(named("select_marker", std::move(marker)));
    Canvas back(64, 12);
    back.fillRect(0, 0, 64, 12, 0x101418);
    list.push_back(named("bar_back", std::move(back)));
    // The fills have the size of "bar_back", so they cover it exactly at full length. The u suffix
    // gives both pairs the same type, which the braced list needs.
    for (auto [name, color] : {std::pair{"bar_health", 0x40d040u}, std::pair{"bar_timer", 0x40c0f0u}}) {
        Canvas fill(64, 12);
        fill.fillRect(0, 0, 64, 12, color);
        fill.fillRect(0, 0, 64, 4, shade(color, 1.3f));
        list.push_back(named(name, std::move(fill)));
    }
    return list;
}

std::vector<NamedPicture> hudPictures() {
    std::vector<NamedPicture> list;
    Canvas panel(64, 64);
    panel.fillRect(0, 0, 64, 64, 0x8fa8c8);
    panel.fillRect(3, 3, 58, 58, 0x1c2838);
    list.push_back(named("panel", std::move(panel)));
    Canvas bar(64, 64);
    bar.fillRect(0, 0, 64, 64, 0x101820);
    bar.fillRect(0, 60, 64, 4, 0x4a6a8a);
    list.push_back(named("bar", std::move(bar)));
    for (auto [name, color] : {std::pair{"green", 0x3a9a3au}, std::pair{"blue", 0x3a6ac0u}, std::pair{"red", 0xc03a3au},
                               std::pair{"gold", 0xc09a2au}, std::pair{"grey", 0x6a6a6au}}) {
        list.push_back(named(std::string("button_") + name, button(color)));
        // Darkens the base colour before button derives the border and highlight from it, so all
        // three parts get darker together.
        list.push_back(named(std::string("button_") + name + "_pressed", button(shade(color, 0.7f))));
    }
    Canvas titan(40, 40);
    titan.fillPolygon({{20, 2}, {36, 11}, {36, 29}, {20, 38}, {4, 29}, {4, 11}}, 0x705030);
    titan.fillPolygon({{20, 7}, {31, 13}, {31, 27}, {20, 33}, {9, 27}, {9, 13}}, 0xe09040);
    list.push_back(named("icon_titan", std::move(titan)));
    Canvas energy(40, 40);
    // A bolt isn't convex, so it is put together from two triangles that overlap between y = 18
    // and 22.
    energy.fillPolygon({{24, 1}, {8, 22}, {20, 22}}, 0x60a0ff);
    energy.fillPolygon({{20, 18}, {32, 18}, {16, 39}}, 0x60a0ff);
    list.push_back(named("icon_energy", std::move(energy)));
    Canvas crystal(40, 40);
    crystal.fillPolygon({{20, 1}, {36, 20}, {20, 39}, {4, 20}}, 0x208060);
    crystal.fillPolygon({{20, 7}, {30, 20}, {20, 33}, {10, 20}}, 0x50f0b0);
    list.push_back(named("icon_crystals", std::move(crystal)));
    list.push_back(named("icon_exp", star(40, 0x5040a0, 0xd0c0ff)));
    Canvas attack(40, 40);
    attack.fillPolygon({{4, 8}, {10, 2}, {38, 30}, {32, 36}}, 0xe0e0e0);
    // Drawn second, so the red bar lies over the light one where they cross.
    attack.fillPolygon({{36, 8}, {30, 2}, {2, 30}, {8, 36}}, 0xe04040);
    list.push_back(named("icon_attack", std::move(attack)));
    Canvas home(40, 40);
    home.fillPolygon({{20, 2}, {38, 18}, {2, 18}}, 0xe0b030);
    // The walls start at y = 18, where the roof ends, and the door shares their bottom edge at 38.
    home.fillRect(7, 18, 26, 20, 0xd0d0d0);
    home.fillRect(16, 26, 8, 12, 0x604020);
    list.push_back(named("icon_home", std::move(home)));
    return list;
}

// The side boxes stand 212 to either side of the middle, x = 512, and are drawn after the large
// one because they are nearer to the viewer.
Canvas loadingPicture() {
    Canvas c(1024, 768);
    c.fillRect(0, 0, 1024, 768, 0x0c1420);
    c.fillPolygon(diamond(512, 430, 760), 0x2a3440);
    box(c, 512, 430, 360, 170, 0xe0b030);
    c.fillCircle(512, 250, 90, 0xf0d070);
    box(c, 300, 520, 140, 60, 0x3070e0);
    box(c, 724, 520, 140, 60, 0xd07030);
    c.fillRect(262, 690, 500, 20, 0x203040);
    // Part of the picture, not a live gauge: 180 of 500, or 36 percent, is filled.
    c.fillRect(262, 690, 180, 20, 0x40c0f0);
    return c;
}

}  // namespace sample_art
