/*
 * Loads the shaders that draw 3D entities and feeds them their inputs for each draw. init fills
 * two slots of a shared table: setup loads a slot's shader, then the uniform locations are stored,
 * looked up by name for GLSL or given as fixed indices for Metal. The static apply then takes a
 * slot and an entity, binds mesh, texture and shader, and sends the uniforms whose location is
 * known. A slot whose shader failed to load stays empty, and apply refuses it.
 */
#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

EntityShaderSlot gSlots[SSIEntityDefault::kNumSlots];
SSIEntityDefault* gInstance = nullptr;

// Gives up the slot's shader reference and marks each uniform as unset with -1, the value
// setUniform and apply test for.
void clearSlot(EntityShaderSlot& slot) {
    if (slot.shader) slot.shader->release();
    slot.shader = nullptr;
    for (int32_t& location : slot.uniforms) location = -1;
    slot.numPairs = 0;
}

// Keeps a location twice: in uniforms for direct lookup by index, and in pairs as a list in the
// order of setting. A full list refuses the entry and leaves both unchanged.
bool store(EntityShaderSlot& slot, int32_t index, int32_t location) {
    ZEV_ASSERT(slot.numPairs < EntityShaderSlot::kMaxPairs);
    if (slot.numPairs >= EntityShaderSlot::kMaxPairs) return false;
    slot.uniforms[index] = location;
    slot.pairs[slot.numPairs][0] = index;
    slot.pairs[slot.numPairs][1] = location;
    ++slot.numPairs;
    return true;
}

bool validSlot(int32_t slot) { return slot >= 0 && slot < SSIEntityDefault::kNumSlots; }

void setUniform(const EntityShaderSlot& slot, int32_t index, const void* data, int32_t type, int32_t count,
                bool fragment) {
    // An unset location is passed over, so a shader that lacks one of the uniforms still gets the
    // others. The shader itself must not be null here; apply checks it first.
    if (slot.uniforms[index] >= 0) slot.shader->setUniformParam(slot.uniforms[index], data, type, count, fragment);
}

// Metal functions take their uniforms at fixed buffer indices; both slots use the simple layout there.
void setupMetalSlot(int32_t slot, const char* name, const char* vertexFunction, bool skinned) {
    SSIEntityDefault::setup(slot, name, vertexFunction, "fragmentSimple3D", vertex_layout::kModel, nullptr, 0);
    // Without a shader every call below would fail and log its own error, on top of the one from
    // setup.
    if (!gSlots[slot].shader) return;
    SSIEntityDefault::getUniformID(slot, euProjection, 1);
    SSIEntityDefault::getUniformID(slot, euModelView, 4);
    // Index 1 serves both the projection and the colour without a clash: Metal numbers vertex and
    // fragment buffers separately, and apply sends the colour as a fragment uniform.
    SSIEntityDefault::getUniformID(slot, euColor, 1);
    SSIEntityDefault::getUniformID(slot, euTexture, 0);
    if (skinned) SSIEntityDefault::getUniformID(slot, euBoneMatrices, 5);
}

void setupSlot(int32_t slot, const char* name, const char* vertexName, bool skinned) {
    const VertexLayout& layout = skinned ? vertex_layout::kSkinnedModel : vertex_layout::kModel;
    // In the order of the layout's attributes.
    static const char* const kNames[5] = {"position", "texCoord", "normal", "boneInds", "boneWeights"};
    // The attribute count comes from the layout, so a layout with fewer than five attributes uses
    // only the leading names. Both slots share the same fragment shader.
    SSIEntityDefault::setup(slot, name, vertexName, "3d/model_default", layout, kNames, layout.numAttributes);
    if (!gSlots[slot].shader) return;
    SSIEntityDefault::getUniformByName(slot, euProjection, "projMat");
    SSIEntityDefault::getUniformByName(slot, euModelView, "modelViewMat");
    SSIEntityDefault::getUniformByName(slot, euColor, "color");
    SSIEntityDefault::getUniformByName(slot, euTexture, "texture");
    if (skinned) SSIEntityDefault::getUniformByName(slot, euBoneMatrices, "boneMats");
}

}  // namespace

void SSIEntityDefault::init() {
    // The uniforms array has no initialiser, so as a static it begins as zeros, and 0 counts as a
    // real location. Clearing sets -1 and also releases shaders from an earlier init.
    for (EntityShaderSlot& slot : gSlots) clearSlot(slot);
    if (sprite_shader_files::isMetal()) {
        setupMetalSlot(kStaticSlot, "model_default", "vertexSimple3D", false);
        setupMetalSlot(kSkinnedSlot, "model_skinned", "vertexSkinned3D", true);
    } else {
        setupSlot(kStaticSlot, "model_default", "3d/model_default", false);
        setupSlot(kSkinnedSlot, "model_skinned", "3d/model_skinned", true);
    }
    // shutdown leaves the instance in place, so a later init reuses it and pointers from
    // getInstance stay the same.
    if (!gInstance) gInstance = new SSIEntityDefault();
}

void SSIEntityDefault::shutdown() {
    for (EntityShaderSlot& slot : gSlots) clearSlot(slot);
}

SSIEntityDefault* SSIEntityDefault::getInstance() { return gInstance; }

// Empties the slot before loading, so a failure leaves it without a shader rather than with the
// old one. The stored locations go too and must be set again after each call.
void SSIEntityDefault::setup(int32_t slot, const char* name, const char* vertexName, const char* fragmentName,
                             const VertexLayout& layout, const char* const* attributeNames, uint32_t attributeCount) {
    if (!validSlot(slot)) return;
    EntityShaderSlot& s = gSlots[slot];
    clearSlot(s);
    if (sprite_shader_files::isMetal()) {
        s.shader = createShaderFromFunctions(name, vertexName, fragmentName, layout);
        if (!s.shader) ZEV_LOG_ERROR("Can't create shader(vs = '%s', ps = '%s')!\n", vertexName, fragmentName);
        return;
    }
    SimpleString<256> vertexPath;
    SimpleString<256> fragmentPath;
    // The name may contain a folder: "3d/model_skinned" becomes
    // "shaders/glsl/3d/model_skinned.vs".
    vertexPath.format("shaders/glsl/%s.vs", vertexName);
    fragmentPath.format("shaders/glsl/%s.ps", fragmentName);
    if (!file::isExists(file::stData, vertexPath.c_str())) {
        ZEV_LOG_ERROR("Couldn't load vertex shader('%s'), because files do not exist!\n", vertexPath.c_str());
        return;
    }
    if (!file::isExists(file::stData, fragmentPath.c_str())) {
        ZEV_LOG_ERROR("Couldn't load pixel shader('%s'), because files do not exist!\n", fragmentPath.c_str());
        return;
    }
    s.glslFiles = true;
    s.shader = createShaderFromFiles(name, vertexPath.c_str(), fragmentPath.c_str(), file::stData, layout,
                                     attributeNames, attributeCount);
    if (!s.shader) {
        ZEV_LOG_ERROR("Can't create shader(vs = '%s', ps = '%s')!\n", vertexPath.c_str(), fragmentPath.c_str());
    } else if (s.shader->getState() != ssReady) {
        ZEV_LOG_ERROR("Can't create shader(vs = '%s', ps = '%s')!\n", vertexPath.c_str(), fragmentPath.c_str());
        clearSlot(s);
    }
}

// Stores a location the caller already knows, without asking the shader. 0 is valid, only negative
// ones are refused.
bool SSIEntityDefault::getUniformID(int32_t slot, int32_t index, int32_t location) {
    if (!validSlot(slot) || index < 0 || index >= numEntityUniforms || location < 0 || !gSlots[slot].shader) {
        ZEV_LOG_ERROR("Faild to set uniform type(%d) by uniformID = %d\n", index, location);
        return false;
    }
    return store(gSlots[slot], index, location);
}

bool SSIEntityDefault::getUniformByName(int32_t slot, int32_t index, const char* name) {
    Shader* shader = validSlot(slot) ? gSlots[slot].shader : nullptr;
    ZEV_ASSERT(shader);
    // A null name or shader gives -1 and ends in the error below. The slot's entry then stays
    // unset and apply skips that uniform.
    const int32_t location = shader && name ? shader->getUniformID(name) : -1;
    if (!shader || index < 0 || index >= numEntityUniforms || location < 0) {
        ZEV_LOG_ERROR("Faild to set uniform type(%d) by name '%s', uniformID = %d! shaderName = %s\n", index,
                      name ? name : "", location, shader ? shader->getName() : "");
        return false;
    }
    return store(gSlots[slot], index, location);
}

EntityShaderSlot* SSIEntityDefault::getSlot(int32_t number) { return validSlot(number) ? &gSlots[number] : nullptr; }

// The entity must have a model, whose name is also used in the warnings. All checks come before
// the first render call, so a refused entity leaves the render state as it was.
bool SSIEntityDefault::apply(EntityShaderSlot* slot, const Entity& entity, const glm::mat4& projection,
                             const glm::mat4& modelView) {
    const Model* model = entity.getModel();
    // The entity's own material wins over the default one of its model.
    const Material* material = entity.getMaterial() ? entity.getMaterial() : model->getDefaultMaterial();
    if (!material) {
        ZEV_LOG_WARNING("Entity with model with name '%s' has no any material and skip for render!", model->getName());
        return false;
    }
    if (!model->getMesh() || !slot || !slot->shader) {
        ZEV_LOG_WARNING("Entity with model with name '%s' has no any mesh or shader and skip for render!",
                        model->getName());
        return false;
    }
    Render* render = render::getRender();
    render->setMesh(model->getMesh());
    render->bindTexture(material->getTexture(), 0);
    render->setTextureFilter(tfLinear, tfLinear);
    // Bound before the uniforms are sent, since plain OpenGL uniform calls write to the program in
    // use.
    render->setShader(slot->shader, nullptr);
    // The same texture unit that bindTexture was given above.
    const int32_t unit = 0;
    setUniform(*slot, euTexture, &unit, utSampler, 1, false);
    setUniform(*slot, euProjection, glm::value_ptr(projection), utMatrix4, 1, false);
    setUniform(*slot, euModelView, glm::value_ptr(modelView), utMatrix4, 1, false);
    setUniform(*slot, euColor, entity.getColor(), utFloat4, 1, true);
    const JointPose* pose = entity.getPose();
    // Bones are sent only when the shader takes them, the entity has a pose and the model has a
    // skeleton; the static slot never stores a bone location in init.
    if (slot->uniforms[euBoneMatrices] >= 0 && pose && model->hasSkeleton()) {
        glm::mat4 bones[pose::kMaxJoints];
        const int32_t n = model->getNumBones();
        for (int32_t j = 0; j < n; ++j) {
            // Rotates first, then moves. With position (2, 0, 0) and a quarter turn about z, the
            // point (1, 0, 0) goes to (0, 1, 0) and then to (2, 1, 0).
            bones[j] = glm::translate(glm::mat4(1.0f), pose[j].position) * glm::mat4_cast(pose[j].orientation);
        }
        // The matrices lie one after another, so the address of the first one and the count n send
        // them all; entries past n are not filled.
        setUniform(*slot, euBoneMatrices, glm::value_ptr(bones[0]), utMatrix4, n, false);
    }
    return true;
}
