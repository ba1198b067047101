// Draws the sample game's pictures: the atlases "buildings", "scene" and "hud" (PNG and property list each) in
// the data folder's "textures", and the loading picture "Default-Landscape.png" beside the data folder (the
// client's bundle folder, where the view looks for it).
//
//   sample_art <data folder>
// Exit status 0 when every file was written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/map_tiles/image_file.h"
#include "tools/sample_art/atlas.h"
#include "tools/sample_art/pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_art <data folder>\n");
        return 2;
    }
    std::filesystem::path data = std::filesystem::absolute(argv[1]).lexically_normal();
    if (!data.has_filename()) data = data.parent_path();
    const std::string textures = (data / "textures").string();
    std::error_code error;
    std::filesystem::create_directories(textures, error);
    bool all = sample_art::writeAtlas(sample_art::buildingPictures(), textures, "buildings");
    all = sample_art::writeAtlas(sample_art::scenePictures(), textures, "scene") && all;
    all = sample_art::writeAtlas(sample_art::hudPictures(), textures, "hud") && all;
    const sample_art::Canvas loading = sample_art::loadingPicture();
    all = image_file::write(image_file::Pixels{loading.width(), loading.height(), 4, loading.rgba().data()},
                            (data.parent_path() / "Default-Landscape.png").string()) &&
          all;
    if (!all) std::fprintf(stderr, "sample_art: a picture could not be written under %s\n", data.c_str());
    return all ? 0 : 1;
}
