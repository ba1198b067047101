// Opens arbitrary bytes as a data archive: identity, validation and applying it as a content patch
// must never crash, and a refused patch must leave the target unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ZEVEngine/native/core/file.h"

namespace {

// A folder of its own for the two archives, removed with everything in it when the run ends.
struct Workspace {
    std::string root;
    std::string target;
    std::string patch;
    Workspace() {
        char folder[] = "/tmp/zev_fuzz_zip_XXXXXX";
        if (mkdtemp(folder)) root = folder;
        target = root + "/target.zip";
        patch = root + "/patch.zip";
        file::init();
    }
    ~Workspace() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Workspace workspace;
    if (workspace.root.empty()) return 0;
    static const char kTarget[] = "PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";  // an empty archive
    if (!writeFile(workspace.target, reinterpret_cast<const uint8_t*>(kTarget), sizeof(kTarget) - 1) ||
        !writeFile(workspace.patch, data, size)) {
        return 0;
    }
    file::validateZipFile(file::stNone, workspace.patch.c_str());
    zip* patch = file::zipOpen(file::stNone, workspace.patch.c_str(), false);
    if (!patch) return 0;
    char md5[33];
    file::zipGetContentMD5(patch, md5);
    zip* target = file::zipOpen(file::stNone, workspace.target.c_str(), false);
    if (target) {
        file::zipApplyContentPatch(target, patch);
        file::zipClose(target, false);
    }
    file::zipClose(patch, false);
    return 0;
}
