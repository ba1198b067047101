/*
 * Turns a numbered name pattern into a group of animation frames. The pattern is checked first,
 * then each number is printed into it and looked up as a material until the range ends, a material
 * is not found or the list is full. The backward frames are added last, and the whole list goes to
 * AnimSprite, which gives the group index. Problems are added to the caller's error text, which is
 * not cleared here.
 */
#include "sources/tools/anim_frames.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "sources/gameplay/perf_manager/perf_manager.h"

namespace {

// A name pattern must hold exactly one integer conversion (flags and width allowed) besides "%%": the
// pattern comes from scripts and is handed to printf.
bool isFramePattern(const char* pattern) {
    // "ship_%03d" has one conversion and passes. "a%d_%d" has two and "100%%" has none, so both
    // fail. "%s" fails at once, because printf would read the frame number as a pointer.
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        // A '%' at the very end leaves p on the closing zero, which fails the letter test below
        // before the loop can step past it.
        if (*++p == '%') continue;
        while (*p == '-' || *p == '0' || *p == '+' || *p == ' ') ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p != 'd' && *p != 'i' && *p != 'u') return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

namespace game_tools {

int32_t _loadAnimFrames(const char* pattern, int32_t first, int32_t last, bool pingPong, bool allowMissing,
                        AnimFramesError& error) {
    if (!pattern || !isFramePattern(pattern)) {
        error.appendFormat("_loadAnimFrames() bad name pattern '%s'\n", pattern ? pattern : "");
        return -1;
    }
    const int32_t start = first < 0 ? 1 : first;
    const int32_t end = last < 0 ? kMaxAnimFrames : last;
    // With first 5 and last 3 the step is -1 and the frames are 5, 4, 3. A negative last keeps the
    // step at 1 and the end at 1024.
    const int32_t step = (last >= 0 && last < first) ? -1 : 1;
    std::vector<Material*> frames;
    bool full = false;
    for (int32_t index = start; step > 0 ? index <= end : index >= end; index += step) {
        if (static_cast<int32_t>(frames.size()) == kMaxAnimFrames) {
            full = true;
            break;
        }
        char name[64];
        std::snprintf(name, sizeof(name), pattern, index);
        Material* material = Material::get(name);
        if (!material) {
            if (last >= 0 && !allowMissing) {
                error.appendFormat("_loadAnimFrames() Couldn't find material with name '%s'(ignoreNonExistentMats is "
                                   "false)\n",
                                   name);
                ZEV_LOG_ERROR("Couldn't find material with name '%s'\n", name);
                __zev_assert(__FILE__, __LINE__, "mat || last < 0");
            }
            error.appendFormat("_loadAnimFrames() Couldn't find material with name '%s'\n", name);
            break;
        }
        frames.push_back(material);
    }
    if (pingPong) {
        // Starting at size - 2 avoids showing the last frame twice: 1, 2, 3 becomes 1, 2, 3, 2, 1.
        // A single frame adds nothing.
        for (int32_t i = static_cast<int32_t>(frames.size()) - 2; i >= 0; --i) {
            if (static_cast<int32_t>(frames.size()) == kMaxAnimFrames) {
                full = true;
                break;
            }
            frames.push_back(frames[i]);
        }
    }
    if (full) error.appendFormat("_loadAnimFrames() frame list stops at %d frames\n", kMaxAnimFrames);
    if (frames.empty()) {
        error.append("_loadAnimFrames() numFrames is zero.\n");
        error.appendFormat("\nperf mem:%d, cpu:%d", perf_manager::getMemLevel(), perf_manager::getPerfLevel());
        return -1;
    }
    const int32_t group = AnimSprite::addFramesStorage(frames.data(), static_cast<int32_t>(frames.size()));
    if (group < 0) error.append("_loadAnimFrames() Couldn't add frames to storage, limit is reached!\n");
    return group;
}

}  // namespace game_tools
