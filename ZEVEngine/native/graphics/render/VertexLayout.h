#pragma once

#include <cstdint>

// What one vertex holds and where: shared by shaders and meshes, copied by value. The byte layout is fixed
// (136 bytes) because layouts are kept as constant tables.

enum VertexSemantic : uint32_t {
    vsPosition = 0,
    vsTexCoord = 1,
    vsColor = 2,
    vsNormal = 3,
    vsBoneIndices = 4,
    vsBoneWeights = 5,
    vsExtra0 = 6,
    vsExtra1 = 7,
    numVertexSemantics
};

enum ComponentType : uint32_t {
    ctFloat = 0,
    ctInt32 = 1,
    ctUInt32 = 2,
    ctInt16 = 3,
    ctUInt16 = 4,
    ctInt8 = 5,
    ctUInt8 = 6,
    numComponentTypes
};

struct VertexAttribute {
    uint32_t semantic;
    uint32_t numComponents;
    uint32_t componentType;
    uint32_t offset;
};

struct VertexLayout {
    static constexpr uint32_t kMaxAttributes = 8;

    uint16_t stride;
    uint16_t numAttributes;
    VertexAttribute attributes[kMaxAttributes];
    uint32_t semanticMask;  // bit n set when semantic n is present
};
static_assert(sizeof(VertexLayout) == 136, "vertex layouts are stored as fixed tables");

namespace vertex_layout {

// The layouts in use.
extern const VertexLayout kSprite;       // position xy, texture uv, colour rgba: 32 bytes
extern const VertexLayout kMeshSprite;   // position xy, texture uv: 16 bytes
extern const VertexLayout kModel;        // position xyz, uv, normal: 32 bytes
extern const VertexLayout kSkinnedModel; // kModel plus bone indices and weights: 64 bytes
extern const VertexLayout kObjModel;     // kModel plus two extra vectors: 56 bytes
extern const VertexLayout kDebugDraw;    // position xyzw, colour rgba: 32 bytes

// The OpenGL ES attribute names of the semantics, in semantic order ("position", "texCoord", ...).
extern const char* const kAttributeNames[6];

}  // namespace vertex_layout
