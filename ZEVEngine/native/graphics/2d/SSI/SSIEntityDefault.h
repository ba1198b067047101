#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "ZEVEngine/native/graphics/2d/SSI/SpriteShaderInfo.h"
#include "ZEVEngine/native/graphics/render/VertexLayout.h"

class Entity;
class Shader;

enum EntityUniform : int32_t {
    euProjection = 0,
    euModelView = 1,
    euColor = 3,
    euTexture = 5,
    euBoneMatrices = 13,
    numEntityUniforms = 17
};

// One way of drawing entities: a shader and its uniform locations, in the order they were set.
struct EntityShaderSlot {
    static constexpr int32_t kMaxPairs = 32;

    Shader* shader = nullptr;
    int32_t uniforms[numEntityUniforms];
    int32_t pairs[kMaxPairs][2];  // (index, location)
    int32_t numPairs = 0;
    bool glslFiles = true;
};

// The set-up of 3D entities: six shader slots, slot 1 for models without joints ("model_default"), slot 2 for
// skinned models ("model_skinned"). The instance itself draws no sprite. The Metal back-end has no entity shaders
// yet: its slots stay empty (logged) and entities are skipped.
class SSIEntityDefault : public SpriteShaderInfo {
public:
    static constexpr int32_t kNumSlots = 6;
    static constexpr int32_t kStaticSlot = 1;
    static constexpr int32_t kSkinnedSlot = 2;

    void apply(const Sprite*, const glm::mat4&, const void*) override {}
    bool canBatchWith(const SpriteShaderInfo*) const override { return false; }
    int32_t getType() const override { return sstEntityDefault; }

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();
    // Loads "shaders/glsl/<vertexName>.vs" and "shaders/glsl/<fragmentName>.ps" into the slot (logged on failure).
    static void setup(int32_t slot, const char* name, const char* vertexName, const char* fragmentName,
                      const VertexLayout& layout, const char* const* attributeNames, uint32_t attributeCount);
    static bool getUniformID(int32_t slot, int32_t index, int32_t location);
    static bool getUniformByName(int32_t slot, int32_t index, const char* name);
    // Binds the entity's mesh, texture and shader and sets its uniforms; false (logged) when it can't be drawn.
    static bool apply(EntityShaderSlot* slot, const Entity& entity, const glm::mat4& projection,
                      const glm::mat4& modelView);
    // Null for a number of 6 or more.
    static EntityShaderSlot* getSlot(int32_t number);
    static SSIEntityDefault* getInstance();
};
