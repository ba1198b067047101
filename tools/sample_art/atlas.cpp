/*
 * Lays pictures out in rows on a sheet of fixed width, copies them there and describes their
 * places in a property list. writeAtlas works in two passes: the first finds every place and with
 * it the sheet's height, the second draws. The places stay parallel to the pictures by index, and
 * both the drawing and plistText rely on that. The picture is written first, so a failure there
 * leaves the property list untouched.
 */
#include "tools/sample_art/atlas.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/map_tiles/image_file.h"

namespace sample_art {

namespace {

constexpr int32_t kAtlasWidth = 2048;
// The gap around each picture stays transparent, so filtered sampling at a picture's edge doesn't
// pick up its neighbour.
constexpr int32_t kPadding = 2;

struct Placement {
    int32_t x;
    int32_t y;
};

// A power of two is kept as it is: 512 stays 512, 513 becomes 1024. Values below 1 give 1.
int32_t powerOfTwoAtLeast(int32_t value) {
    int32_t result = 1;
    while (result < value) result *= 2;
    return result;
}

std::string plistText(const std::vector<NamedPicture>& pictures, const std::vector<Placement>& places, int32_t height) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    auto integer = [](const char* key, int32_t value) {
        return std::string("\t\t\t<key>") + key + "</key>\n\t\t\t<integer>" + std::to_string(value) + "</integer>\n";
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        text += "\t\t<key>" + pictures[i].name + "</key>\n\t\t<dict>\n";
        text += integer("x", places[i].x) + integer("y", places[i].y);
        text += integer("width", pictures[i].picture.width()) + integer("height", pictures[i].picture.height());
        text += "\t\t</dict>\n";
    }
    text += "\t</dict>\n\t<key>texture</key>\n\t<dict>\n";
    text += "\t\t<key>width</key>\n\t\t<integer>" + std::to_string(kAtlasWidth) + "</integer>\n";
    text += "\t\t<key>height</key>\n\t\t<integer>" + std::to_string(height) + "</integer>\n";
    text += "\t</dict>\n</dict>\n</plist>\n";
    return text;
}

}  // namespace

bool writeAtlas(const std::vector<NamedPicture>& pictures, const std::string& folder, const std::string& name) {
    std::vector<Placement> places;
    int32_t x = kPadding;
    int32_t y = kPadding;
    int32_t rowHeight = 0;
    for (const NamedPicture& item : pictures) {
        // Starts a new row when the picture and its right gap would pass the edge. Pictures 160
        // wide take 162 each, so the thirteenth, at x = 1946, would need 2108 and wraps. A picture
        // must be at most 2044 wide to fit a row at all.
        if (x + item.picture.width() + kPadding > kAtlasWidth) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += item.picture.width() + kPadding;
        // The tallest picture sets the step to the next row, so rows of mixed heights don't
        // overlap.
        rowHeight = std::max(rowHeight, item.picture.height());
    }
    // A single row 64 tall needs 2 + 64 + 2 = 68 and gets a sheet 128 high.
    const int32_t height = powerOfTwoAtLeast(y + rowHeight + kPadding);
    Canvas atlas(kAtlasWidth, height);
    for (size_t i = 0; i < pictures.size(); ++i) atlas.blit(pictures[i].picture, places[i].x, places[i].y);
    const std::filesystem::path base = std::filesystem::path(folder) / name;
    if (!image_file::write(image_file::Pixels{atlas.width(), atlas.height(), 4, atlas.rgba().data()},
                           base.string() + ".png"))
        return false;
    // Written beside its place and renamed, as the picture is.
    const std::string plistPath = base.string() + ".plist";
    const std::string partPath = plistPath + ".part";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        out << plistText(pictures, places, height);
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(partPath, plistPath, error);
    return !error;
}

}  // namespace sample_art
