/*
 * Turns a Sources description into a ready shader, from Metal functions or from GLSL files, and
 * logs failures. A set-up calls load first, then on the GLSL path looks up its uniforms and passes
 * them to checkUniforms. Set-ups are told apart by the address of their Sources, so each needs one
 * lasting object. The list of reported set-ups is guarded by a mutex.
 */
#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace sprite_shader_files {

namespace {

// The set-ups whose missing shader was reported since their last load.
std::mutex gReportedGuard;
std::vector<const Sources*> gReported;

}  // namespace

bool isMetal() {
    Render* render = render::getRender();
    // Without a renderer this is false, and load takes the GLSL path.
    return render && render->getAPI() == raMetal;
}

Shader* load(const Sources& sources) {
    {
        std::lock_guard<std::mutex> lock(gReportedGuard);
        // Done before the load is tried, so a failed attempt allows one new message from
        // reportNotInitialized.
        gReported.erase(std::remove(gReported.begin(), gReported.end(), &sources), gReported.end());
    }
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
        // A shader object can exist without being ready; it is released here because the caller
        // only gets null.
        if (shader) shader->release();
        return nullptr;
    }
    return shader;
}

// Takes the pointer by reference to null the caller's copy too. With {3, -1} the second entry
// logs, releases and ends the loop, so the release happens once.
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

void reportNotInitialized(const Sources& sources) {
    std::lock_guard<std::mutex> lock(gReportedGuard);
    // Compares addresses, not names.
    if (std::find(gReported.begin(), gReported.end(), &sources) != gReported.end()) return;
    gReported.push_back(&sources);
    ZEV_LOG_ERROR("Fail to obtain '%s', because it's not initialized! (not logged again)\n", sources.name);
}

}  // namespace sprite_shader_files
