// Makes the cloud pictures "cloud_1" ... "cloud_3" in the given folder, as PNG (they need their alpha).
//
//   clouds <folder>
// Exit status 0 when all were written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/clouds/cloud_pattern.h"
#include "tools/map_tiles/image_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clouds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool all = true;
    for (int32_t i = cloud_pattern::kFirstCloud; i < cloud_pattern::kFirstCloud + cloud_pattern::kNumClouds; ++i) {
        const cloud_pattern::CloudImage cloud = cloud_pattern::makeCloud(i);
        const std::string path = (folder / ("cloud_" + std::to_string(i) + ".png")).string();
        all = image_file::write(image_file::Pixels{cloud.width, cloud.height, 4, cloud.rgba.data()}, path) && all;
    }
    return all ? 0 : 1;
}
