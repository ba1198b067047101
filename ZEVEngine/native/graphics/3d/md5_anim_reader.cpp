/*
 * Reads an MD5 animation text file line by line into tables, then turns them into one pose per
 * joint and frame in model space. A small state machine tracks which block the current line
 * belongs to, and count lines must come before the blocks that use them. The tables are checked
 * against each other before frame values are written and again after the last line. The finished
 * pose array is handed to Anim::create, and is freed here if that refuses it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/load_failure.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/md5_loader.h"
#include "ZEVEngine/native/graphics/3d/md5_text.h"
#include "ZEVEngine/native/graphics/3d/text_lines.h"

namespace {

// What is animated on a joint: flag bits 1, 2, 4 stand for position x, y, z and 8, 16, 32 for
// orientation x, y, z. The values for the set bits lie one after another in a frame, starting at
// firstComponent.
struct Hierarchy {
    int32_t parent = -1;
    int32_t flags = 0;
    int32_t firstComponent = 0;
};

// Everything gathered from the file before poses are built. hierarchy and base are indexed by
// joint; components holds one row of numComponents values per frame.
struct AnimFile {
    int32_t numFrames = 0;
    int32_t numJoints = 0;
    int32_t frameRate = 0;
    int32_t numComponents = 0;
    std::vector<Hierarchy> hierarchy;
    std::vector<JointPose> base;
    std::vector<float> components;  // numFrames × numComponents
    int32_t baseRows = 0;            // base frame joints read
    std::vector<uint8_t> frameRead;  // frames read whole
};

enum Block { bNone, bHierarchy, bBounds, bBaseFrame, bFrame };

// Counts the six component bits, which is the number of values a joint takes from a frame: flags
// 41 (1 + 8 + 32) gives 3.
int32_t numSetFlags(int32_t flags) {
    int32_t n = 0;
    for (int32_t bit = 1; bit <= 32; bit <<= 1) n += (flags & bit) ? 1 : 0;
    return n;
}

bool readHierarchy(const char* line, AnimFile& anim, int32_t j) {
    char name[md5_text::kNameBuffer];
    Hierarchy h;
    // A line without these four fields is passed over and the joint keeps its defaults, a root
    // with nothing animated. True means that reading goes on.
    if (std::sscanf(line, " %511s %d %d %d", name, &h.parent, &h.flags, &h.firstComponent) != 4) return true;
    if (!md5_text::checkName(name)) return false;
    // A parent must come before its child, which lets buildFrames compose the joints in a single
    // pass. Flags above 63 would name bits beyond the six components.
    if (h.parent < -1 || h.parent >= j || h.flags < 0 || h.flags > 63 || h.firstComponent < 0) {
        ZEV_LOG_ERROR("Error: bad hierarchy joint %d (parent %d, flags %d, first component %d)\n", j, h.parent, h.flags,
                      h.firstComponent);
        return false;
    }
    anim.hierarchy[size_t(j)] = h;
    return true;
}

// Every joint's components lie inside a frame, and the frame table matches the counts.
bool componentsFit(AnimFile& anim) {
    // The products are formed in 64 bits, so two large counts can't overflow before they are
    // compared with the limit.
    if (int64_t(anim.numFrames) * anim.numComponents > md5_text::kMaxCount ||
        int64_t(anim.numFrames) * anim.numJoints > md5_text::kMaxCount) {
        ZEV_LOG_ERROR("Error: animation too large\n");
        return false;
    }
    const size_t expected = size_t(anim.numFrames) * size_t(anim.numComponents);
    // The first frame header creates the table, filled with zeros. Later calls compare its size
    // again, so a count line that changes the product after that is refused.
    if (anim.components.empty()) anim.components.assign(expected, 0.0f);
    if (anim.components.size() != expected || anim.base.size() != anim.hierarchy.size()) {
        ZEV_LOG_ERROR("Error: frame data doesn't match the counts\n");
        return false;
    }
    for (size_t j = 0; j < anim.hierarchy.size(); ++j) {
        const Hierarchy& h = anim.hierarchy[j];
        // Keeps the reads of buildFrames inside a frame's row. A joint starting at 10 with flags 7
        // uses values 10 to 12 and needs at least 13 components.
        if (int64_t(h.firstComponent) + numSetFlags(h.flags) > anim.numComponents) {
            ZEV_LOG_ERROR("Error: joint %d reads components %d..%d of %d\n", int32_t(j), h.firstComponent,
                          h.firstComponent + numSetFlags(h.flags), anim.numComponents);
            return false;
        }
    }
    return true;
}

// The base frame holds every joint and every frame was read whole: a file cut short loads nothing.
bool isWhole(const AnimFile& anim, const char* path) {
    if (anim.baseRows < anim.numJoints) {
        load_failure::report("animation '%s' is cut short: its base frame holds %d of %d joints", path, anim.baseRows,
                             anim.numJoints);
        return false;
    }
    int32_t framesRead = 0;
    // Adds up one mark per frame number, so a frame that appears twice in the file counts once and
    // can't stand in for a missing one.
    for (size_t f = 0; f < anim.frameRead.size(); ++f) framesRead += anim.frameRead[f];
    if (framesRead < anim.numFrames) {
        load_failure::report("animation '%s' is cut short: %d of its %d frames are whole", path, framesRead,
                             anim.numFrames);
        return false;
    }
    return true;
}

void readBaseFrame(const char* line, AnimFile& anim, int32_t j) {
    glm::vec3 p, q;
    if (std::sscanf(line, " ( %f %f %f ) ( %f %f %f )", &p.x, &p.y, &p.z, &q.x, &q.y, &q.z) != 6) return;
    // The file gives x, y and z of the rotation; w is worked out from them.
    anim.base[size_t(j)] = JointPose{p, glm::quat(pose::computeW(q.x, q.y, q.z), q.x, q.y, q.z)};
}

// Values of a frame line, as many as it has, into the frame's components from index next on.
void readFrameValues(const char* line, AnimFile& anim, int32_t frame, int32_t& next) {
    // next belongs to the caller and carries on over several lines. With 6 components, a line of
    // four values fills 0 to 3 and the following line continues at 4. Values beyond numComponents
    // are ignored.
    float* values = anim.components.data() + size_t(frame) * size_t(anim.numComponents);
    char* end = nullptr;
    for (const char* p = line; next < anim.numComponents; p = end) {
        const float value = std::strtof(p, &end);
        // strtof leaves end at its start when it finds no number, which happens at the end of the
        // line or at other text. Without this test the loop would never advance.
        if (end == p) break;
        values[next++] = value;
    }
}

// Poses of every frame in model space; null when there are none.
JointPose* buildFrames(const AnimFile& anim) {
    const size_t count = size_t(anim.numFrames) * size_t(anim.numJoints);
    if (count == 0) return nullptr;
    // Allocated with zev_malloc to match the zev_free in loadAnim, which runs when no animation
    // takes the array over.
    auto* frames = static_cast<JointPose*>(zev_malloc(uint32_t(count * sizeof(JointPose))));
    if (!frames) return nullptr;
    static const int32_t kBits[6] = {1, 2, 4, 8, 16, 32};
    for (int32_t f = 0; f < anim.numFrames; ++f) {
        const float* values = anim.components.data() + size_t(f) * size_t(anim.numComponents);
        JointPose* out = frames + size_t(f) * size_t(anim.numJoints);
        for (int32_t j = 0; j < anim.numJoints; ++j) {
            const Hierarchy& h = anim.hierarchy[size_t(j)];
            // Each joint starts from its base frame pose, and the flagged components replace their
            // values below.
            glm::vec3 p = anim.base[size_t(j)].position;
            glm::vec3 q(anim.base[size_t(j)].orientation.x, anim.base[size_t(j)].orientation.y,
                        anim.base[size_t(j)].orientation.z);
            int32_t next = h.firstComponent;
            float* targets[6] = {&p.x, &p.y, &p.z, &q.x, &q.y, &q.z};
            for (int32_t k = 0; k < 6; ++k) {
                // Values are packed without gaps: with firstComponent 10 and flags 5, position x
                // takes value 10 and position z takes value 11, while y keeps its base value.
                if (h.flags & kBits[k]) *targets[k] = values[next++];
            }
            // w is computed afresh because x, y or z may have just been replaced.
            JointPose local{p, glm::quat(pose::computeW(q.x, q.y, q.z), q.x, q.y, q.z)};
            if (h.parent < 0) {
                out[j] = local;
            } else {
                // The parent has a lower index, so its pose in this frame is already finished and
                // in model space. Normalizing keeps rounding errors from growing along a long
                // chain of joints.
                const JointPose& up = out[h.parent];
                out[j].position = up.orientation * local.position + up.position;
                out[j].orientation = glm::normalize(up.orientation * local.orientation);
            }
        }
    }
    return frames;
}

}  // namespace

namespace md5 {

Anim* loadAnim(const char* path, const char* name) {
    md5_text::FileText file(path, "error: couldn't open '%s'!\n");
    if (!file.ok()) return nullptr;
    AnimFile anim;
    Block block = bNone;
    int32_t row = 0;
    int32_t frame = -1;
    int32_t next = 0;
    // A false from the handler makes the whole load fail. Inside a block, a return means the line
    // was used by it; a break means the block has ended.
    const bool read = forEachLine(file.text(), file.size(), [&](const char* line) {
        int32_t value = 0;
        switch (block) {
            case bHierarchy:
                // The block ends at its brace or once every joint has its row; the line that ends
                // it is used up without being read as data.
                if (row >= anim.numJoints || line[0] == '}') break;
                return readHierarchy(line, anim, row++);
            case bBounds:
                if (row++ >= anim.numFrames || line[0] == '}') break;
                return true;
            case bBaseFrame:
                if (row >= anim.numJoints || line[0] == '}') break;
                readBaseFrame(line, anim, row++);
                anim.baseRows = row;
                return true;
            case bFrame:
                // A brace anywhere in the line closes the frame, and values on that same line are
                // not read.
                if (!std::strchr(line, '}')) {
                    readFrameValues(line, anim, frame, next);
                    return true;
                }
                // A frame has to be filled completely before it is marked as read; isWhole relies
                // on these marks.
                if (next < anim.numComponents) {
                    load_failure::report("animation '%s': frame %d holds %d of its %d animated components", path,
                                         frame, next, anim.numComponents);
                    return false;
                }
                anim.frameRead[size_t(frame)] = 1;
                break;
            case bNone:
                break;
        }
        // Reached with an open block after a break above. The closing line is consumed here, so it
        // isn't tried as a header line.
        if (block != bNone) {
            block = bNone;
            return true;
        }
        if (std::sscanf(line, " MD5Version %d", &value) == 1) {
            if (value == 10) return true;
            ZEV_LOG_ERROR("Error: bad animation version\n");
            return false;
        }
        if (std::sscanf(line, " numFrames %d", &value) == 1) {
            if (!md5_text::checkCount(value, "numFrames")) return false;
            anim.numFrames = value;
        } else if (std::sscanf(line, " numJoints %d", &value) == 1) {
            // Both joint tables get their size from the same line; componentsFit later compares
            // the two sizes.
            if (!md5_text::resize(anim.hierarchy, value, "numJoints")) return false;
            anim.numJoints = value;
            anim.base.assign(size_t(value), JointPose{glm::vec3(0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f)});
        } else if (std::sscanf(line, " frameRate %d", &value) == 1) {
            anim.frameRate = value;
        } else if (std::sscanf(line, " numAnimatedComponents %d", &value) == 1) {
            if (!md5_text::checkCount(value, "numAnimatedComponents")) return false;
            anim.numComponents = value;
        } else if (std::strncmp(line, "hierarchy {", 11) == 0) {
            block = bHierarchy;
            row = 0;
        } else if (std::strncmp(line, "bounds {", 8) == 0) {
            block = bBounds;
            row = 0;
        } else if (std::strncmp(line, "baseframe ", 10) == 0) {
            block = bBaseFrame;
            row = 0;
        } else if (std::sscanf(line, " frame %d", &value) == 1) {
            // numFrames has to come before the first frame, since the frame number is tested
            // against it. componentsFit must also run before the block opens, because it creates
            // the rows that readFrameValues writes into.
            if (!md5_text::inRange(value, size_t(anim.numFrames), "frame")) return false;
            if (!componentsFit(anim)) return false;
            anim.frameRead.resize(size_t(anim.numFrames));
            block = bFrame;
            frame = value;
            next = 0;
        }
        return true;
    });
    // The second componentsFit covers files without a frame block and count lines that follow the
    // last frame. buildFrames indexes the tables without checks of its own, so it depends on these
    // tests.
    if (!read || !componentsFit(anim) || !isWhole(anim, path)) return nullptr;
    // No frames, joints or rate: Anim::create refuses them with its own line.
    JointPose* frames = buildFrames(anim);
    Anim* result = Anim::create(name, anim.numFrames, anim.numJoints, frames, anim.frameRate);
    // On success the pose array goes with the animation; on refusal it still belongs to this
    // function.
    if (!result) zev_free(frames);
    return result;
}

}  // namespace md5
