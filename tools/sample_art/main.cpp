// Draws the sample game's pictures: the atlases "buildings", "scene" and "hud" (PNG and property list each) in
// the textures folder, and the loading picture "Default-Landscape.png" in the data folder.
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
    const std::filesystem::path data = argv[1];
    const std::string textures = (data / "textures").string();
    std::error_code error;
    std::filesystem::create_directories(textures, error);
    bool all = sample_art::writeAtlas(sample_art::buildingPictures(), textures, "buildings");
    all = sample_art::writeAtlas(sample_art::scenePictures(), textures, "scene") && all;
    all = sample_art::writeAtlas(sample_art::hudPictures(), textures, "hud") && all;
    const sample_art::Canvas loading = sample_art::loadingPicture();
    all = image_file::write(image_file::Pixels{loading.width(), loading.height(), 4, loading.rgba().data()},
                            (data / "Default-Landscape.png").string()) &&
          all;
    if (!all) std::fprintf(stderr, "sample_art: a picture could not be written under %s\n", data.c_str());
    return all ? 0 : 1;
}
