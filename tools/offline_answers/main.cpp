// Writes the offline tutorial's recorded answers into a folder: offline_answers <folder>
// (the sample data keeps them in data/modes/offline).

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/offline_answers/offline_answers.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const offline_answers::AnswerFile& file : offline_answers::buildAll()) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "couldn't write %s\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
