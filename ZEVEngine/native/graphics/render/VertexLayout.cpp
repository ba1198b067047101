/*
 * Defines the engine's fixed vertex formats as constant tables. Each gives the bytes per vertex,
 * the number of attributes, the attributes with their float count and byte offset, and a bit mask
 * of the semantics present. These must agree with each other and with the vertex data.
 */
#include "ZEVEngine/native/graphics/render/VertexLayout.h"

#include <initializer_list>

namespace vertex_layout {

namespace {

// Sets one bit per semantic, so values 0 and 2 give 1 | 4 = 5. Values must stay below 32 to fit.
constexpr uint32_t mask(std::initializer_list<uint32_t> semantics) {
    uint32_t bits = 0;
    for (uint32_t s : semantics) bits |= 1u << s;
    return bits;
}

}  // namespace

// Offsets are running sums of 4-byte floats: 2 at 0, 2 at 8 and 4 at 16 end at 32, the vertex
// size.
const VertexLayout kSprite = {
    32, 3, {{vsPosition, 2, ctFloat, 0}, {vsTexCoord, 2, ctFloat, 8}, {vsColor, 4, ctFloat, 16}},
    mask({vsPosition, vsTexCoord, vsColor})};

const VertexLayout kMeshSprite = {
    16, 2, {{vsPosition, 2, ctFloat, 0}, {vsTexCoord, 2, ctFloat, 8}}, mask({vsPosition, vsTexCoord})};

const VertexLayout kModel = {
    32, 3, {{vsPosition, 3, ctFloat, 0}, {vsTexCoord, 2, ctFloat, 12}, {vsNormal, 3, ctFloat, 20}},
    mask({vsPosition, vsTexCoord, vsNormal})};

// Starts with the same 32 bytes as kModel, then adds two groups of four floats.
const VertexLayout kSkinnedModel = {64,
                                    5,
                                    {{vsPosition, 3, ctFloat, 0},
                                     {vsTexCoord, 2, ctFloat, 12},
                                     {vsNormal, 3, ctFloat, 20},
                                     {vsBoneIndices, 4, ctFloat, 32},
                                     {vsBoneWeights, 4, ctFloat, 48}},
                                    mask({vsPosition, vsTexCoord, vsNormal, vsBoneIndices, vsBoneWeights})};

const VertexLayout kObjModel = {56,
                                5,
                                {{vsPosition, 3, ctFloat, 0},
                                 {vsTexCoord, 2, ctFloat, 12},
                                 {vsNormal, 3, ctFloat, 20},
                                 {vsExtra0, 3, ctFloat, 32},
                                 {vsExtra1, 3, ctFloat, 44}},
                                mask({vsPosition, vsTexCoord, vsNormal, vsExtra0, vsExtra1})};

const VertexLayout kDebugDraw = {
    32, 2, {{vsPosition, 4, ctFloat, 0}, {vsColor, 4, ctFloat, 16}}, mask({vsPosition, vsColor})};

const char* const kAttributeNames[6] = {"position", "texCoord", "color", "normal", "boneInds", "boneWeights"};

}  // namespace vertex_layout
