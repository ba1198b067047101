/*
 * Keeps the registry of named shaders and passes their making and freeing to the back-end that
 * init picks from the render API. The pointers sit in one fixed array sorted by name, so lookup,
 * insertion and removal share the same binary search. A shader enters the list in createShader,
 * gets its program from createImpl, and leaves through removeShader, which its destroy also calls.
 * init has to find a supported renderer first, because creation is refused while no back-end is
 * set.
 */
#include "ZEVEngine/native/graphics/render/Shader.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/ES/ShaderES.h"
#include "ZEVEngine/native/graphics/render/MT/ShaderMT.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace {

SimpleArray<Shader*, Shader::kMaxShaders> gShaders;
const ShaderBackend* gBackend = nullptr;

bool nameLess(const Shader* shader, const char* name) { return std::strcmp(shader->getName(), name) < 0; }

// Gives the first slot whose name is not less than the wanted one, which may be end() or another
// shader. With "a" and "c" stored, "b" gives slot 1: the place to insert it, but not a match, so
// callers compare the name again.
Shader** lowerBound(const char* name) { return std::lower_bound(gShaders.begin(), gShaders.end(), name, nameLess); }

// Reads a whole file of the given storage; null when missing.
char* readSource(file::StorageType storage, const char* path, uint32_t& size) {
    size = 0;
    return file::readData(storage, path, &size);
}

}  // namespace

void Shader::destroy() { removeShader(this); }

void Shader::init() {
    const Render* render = render::getRender();
    if (render && render->getAPI() == raOpenGLES) {
        gBackend = es::getShaderBackend();
        return;
    }
    if (render && render->getAPI() == raMetal) {
        gBackend = mt::getShaderBackend();
        return;
    }
    ZEV_LOG_ERROR("Fail to initialize Shader subsytem! Unsupported render API!");
}

// Shaders go before the back-end, since removeShader needs gBackend to free them. Names are unique
// and sorted, so removing element 0 finds exactly that entry and the loop shrinks the list on each
// pass.
void Shader::shutdown() {
    if (gShaders.size() > 0) {
        ZEV_LOG_ERROR("Not all shaders released while shutdown: %d\n", int(gShaders.size()));
        while (gShaders.size() > 0) removeShader(gShaders[0]);
    }
    if (gBackend) gBackend->shutdown();
    gBackend = nullptr;
}

Shader* createShader(const char* name) {
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to create shader! Shader subsystem not initialized!\n");
        return nullptr;
    }
    if (!name || !*name || std::strlen(name) > Shader::Name::capacity()) {
        ZEV_LOG_ERROR("Fail to create shader! Shader name is invalid!\n");
        return nullptr;
    }
    if (!gShaders.canAdd()) {
        ZEV_LOG_ERROR("Fail to create shader! Max number of  shaders reached!\n");
        return nullptr;
    }
    Shader** where = lowerBound(name);
    if (where != gShaders.end() && std::strcmp((*where)->getName(), name) == 0) {
        ZEV_LOG_ERROR("Fail to create shader! Shader with name '%s' already exist!\n", name);
        return nullptr;
    }
    Shader* shader = gBackend->create();
    if (!shader) return nullptr;
    // The name must be set before the insert, because the binary search reads it from the stored
    // objects. The slot found above is still right, as the list has not changed since.
    shader->mName = name;
    gShaders.insert(where, shader);
    return shader;
}

Shader* createShaderFromFiles(const char* name, const char* vertexPath, const char* fragmentPath,
                              file::StorageType pathType, const VertexLayout& layout,
                              const char* const* attributeNames, uint32_t attributeCount) {
    Shader* shader = createShader(name);
    if (!shader) return nullptr;
    // A missing path or file still gives a registered shader, marked ssFilesMissing, so null from
    // here means only that createShader failed.
    if (!vertexPath || !fragmentPath || !file::isExists(pathType, vertexPath) ||
        !file::isExists(pathType, fragmentPath)) {
        shader->mState = ssFilesMissing;
        return shader;
    }
    uint32_t vertexLength = 0;
    uint32_t fragmentLength = 0;
    char* vertexSource = readSource(pathType, vertexPath, vertexLength);
    char* fragmentSource = readSource(pathType, fragmentPath, fragmentLength);
    if (vertexSource && fragmentSource) {
        shader->createImpl(vertexSource, vertexLength, fragmentSource, fragmentLength, layout, attributeNames,
                           attributeCount);
    } else {
        shader->mState = ssFilesMissing;
    }
    // The sources belong to this function and are freed once createImpl returns. One of them may
    // be null here, when only the other could be read.
    zev_free(vertexSource);
    zev_free(fragmentSource);
    return shader;
}

Shader* createShaderFromFunctions(const char* name, const char* vertexName, const char* fragmentName,
                                  const VertexLayout& layout) {
    Shader* shader = createShader(name);
    // The two function names travel in the source parameters with length 0, and no attribute names
    // are given.
    if (shader) shader->createImpl(vertexName, 0, fragmentName, 0, layout, nullptr, 0);
    return shader;
}

Shader* findShader(const char* name) {
    if (!name || !*name) return nullptr;
    Shader** where = lowerBound(name);
    return where != gShaders.end() && std::strcmp((*where)->getName(), name) == 0 ? *where : nullptr;
}

void removeShader(Shader* shader) {
    if (!shader) return;
    Shader** where = lowerBound(shader->getName());
    // Compares pointers, not names, so a different shader registered under the same name stays in
    // the list.
    if (where == gShaders.end() || *where != shader) {
        ZEV_LOG_ERROR("Fail to remove shader from list! Shader with name '%s' not found!\n", shader->getName());
    } else {
        gShaders.removeAt(static_cast<uint32_t>(where - gShaders.begin()));
    }
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to remove shader with name '%s'! Texture subsystem not initialized!\n", shader->getName());
        return;
    }
    // The renderer drops its note of the bound shader before the object is freed, or it would keep
    // a dangling pointer.
    if (Render* render = render::getRender()) render->forgetBound(shader);
    gBackend->destroy(shader);
}

namespace shader_registry {

uint32_t getCount() { return gShaders.size(); }

Shader* getAt(uint32_t index) { return index < gShaders.size() ? gShaders[index] : nullptr; }

}  // namespace shader_registry
