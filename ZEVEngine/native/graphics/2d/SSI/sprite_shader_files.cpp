#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace sprite_shader_files {

bool isMetal() {
    Render* render = render::getRender();
    return render && render->getAPI() == raMetal;
}

Shader* load(const Sources& sources) {
    if (isMetal()) {
        const char* name = sources.metalName ? sources.metalName : sources.name;
        return createShaderFromFunctions(name, sources.vertexFunction, sources.fragmentFunction, *sources.layout);
    }
    if (!file::isExists(file::stData, sources.vertexFile) || !file::isExists(file::stData, sources.fragmentFile)) {
        ZEV_LOG_ERROR("Couldn't load shader, because files do not exist!\n");
        return nullptr;
    }
    Shader* shader = createShaderFromFiles(sources.name, sources.vertexFile, sources.fragmentFile, file::stData,
                                           *sources.layout, sources.attributeNames, sources.attributeCount);
    if (!shader || shader->getState() != ssReady) {
        ZEV_LOG_ERROR("Couldn't load shader!\n");
        if (shader) shader->release();
        return nullptr;
    }
    return shader;
}

bool checkUniforms(Shader*& shader, std::initializer_list<int32_t> locations) {
    for (int32_t location : locations) {
        if (location >= 0) continue;
        ZEV_LOG_ERROR("Couldn't load shader! Fail to get uniform handles!\n");
        shader->release();
        shader = nullptr;
        return false;
    }
    return true;
}

}  // namespace sprite_shader_files
