// Random text as a 3D model file from the data folder: the first byte picks the reader (MD5 mesh, MD5
// animation, Wavefront OBJ). A file that loads yields tables whose every index stays inside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/md5_loader.h"
#include "ZEVEngine/native/graphics/3d/obj_loader.h"
#include "fuzz/support/fuzz_storage.h"

namespace {

// Serves as both the array's size and the limit handed to md5::readMesh; the two must stay equal.
constexpr int32_t kJointCapacity = 64;

// Uses `at`, so an index past the vertices throws instead of reading stray memory. The volatile
// sum keeps the compiler from removing the reads.
void readMesh() {
    Joint joints[kJointCapacity];
    int32_t numJoints = 0;
    md5::SkinnedMeshData data;
    if (!md5::readMesh("model.md5mesh", joints, kJointCapacity, &numJoints, data)) return;
    volatile float sink = 0;
    for (uint16_t index : data.indices) sink = sink + data.vertices.at(index).position[0];
    for (int32_t i = 0; i < numJoints && i < kJointCapacity; ++i) sink = sink + joints[i].position.x;
}

// The buffer's size and the count given to `sample` both come from getNumJoints, so writing more
// poses would overrun the buffer. Sampling happens halfway through the duration.
void readAnim() {
    Anim* anim = md5::loadAnim("model.md5anim", "fuzz");
    if (!anim) return;
    std::vector<JointPose> pose(size_t(anim->getNumJoints()));
    anim->sample(pose.data(), anim->getNumJoints(), pmCopy, anim->getDuration() * 0.5f, 1.0f);
    anim->release();
}

void readObj() {
    std::vector<obj::ModelVertex> vertices;
    if (!obj::readVertices("model.obj", vertices)) return;
    volatile float sink = 0;
    for (const obj::ModelVertex& v : vertices) sink = sink + v.position.x + v.uv.y + v.normal.z;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Anim::init();
        return fuzz_support::storage().ok();
    }();
    if (!ready || size < 1 || size > (1u << 20)) return 0;
    struct Reader {
        const char* file;
        void (*read)();
    };
    static const Reader kReaders[] = {{"model.md5mesh", readMesh}, {"model.md5anim", readAnim}, {"model.obj", readObj}};
    // The modulo must match the number of readers: byte 7 gives 1, the animation.
    const Reader& reader = kReaders[data[0] % 3];
    // Each reader opens a fixed name, so a failed write ends the input here; otherwise the reader
    // could meet a file left by an earlier one. A one-byte input writes an empty file.
    if (!fuzz_support::storage().write(file::stData, reader.file, data + 1, size - 1)) return 0;
    reader.read();
    return 0;
}
