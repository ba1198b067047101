#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/graphics/render/VertexLayout.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_string.h"

enum ShaderState : int32_t {
    ssReady = 0,
    ssCompileFailed = 1,
    ssLinkFailed = 2,
    ssInvalidParams = 3,
    ssAttributeNotFound = 4,
    ssCreatedTwice = 5,
    ssFilesMissing = 6,
};

enum UniformType : int32_t {
    utFloat = 0,
    utFloat2 = 1,
    utFloat3 = 2,
    utFloat4 = 3,
    utMatrix2 = 4,
    utMatrix3 = 5,
    utMatrix4 = 6,
    utSampler = 7,
    utInt = 8,
    utInt2 = 9,
    utInt3 = 10,
    utInt4 = 11,
    numUniformTypes
};

// A GPU program of the active back-end, found by its unique name; made only through the registry below.
class Shader : public RefCount {
public:
    static constexpr uint32_t kMaxShaders = 32;
    using Name = SimpleString<32>;

    // Last release: leaves the registry and goes back to the back-end.
    void destroy() override;

    // Binds the program; vertexData is the client vertex pointer (null when a vertex buffer is bound).
    virtual void bind(const void* vertexData) = 0;
    virtual void unbind() = 0;
    virtual int32_t getUniformID(const char* name) = 0;
    virtual void setUniformParam(int32_t location, const void* data, int32_t type, int32_t count,
                                 bool fragmentStage) = 0;
    virtual int32_t getAttribLocation(uint32_t index) const = 0;
    // Makes the GPU program once; failures set the state.
    virtual void createImpl(const char* vertexSource, uint32_t vertexLength, const char* fragmentSource,
                            uint32_t fragmentLength, const VertexLayout& layout, const char* const* attributeNames,
                            uint32_t attributeCount) = 0;

    const char* getName() const { return mName.c_str(); }
    const VertexLayout& getLayout() const { return mLayout; }
    int32_t getState() const { return mState; }

    // Module start and end, called by render::init and render::shutdown.
    static void init();
    static void shutdown();

protected:
    Shader() = default;
    ~Shader() override = default;

    Name mName;
    VertexLayout mLayout{};
    int32_t mState = ssReady;

    friend Shader* createShader(const char* name);
    friend Shader* createShaderFromFiles(const char* name, const char* vertexPath, const char* fragmentPath,
                                         file::StorageType pathType, const VertexLayout& layout,
                                         const char* const* attributeNames, uint32_t attributeCount);
};

// The back-end's side of the registry: makes and frees its shader objects.
struct ShaderBackend {
    Shader* (*create)();
    void (*destroy)(Shader* shader);
    void (*shutdown)();
};

// A registered shader without a program; null with a logged reason.
Shader* createShader(const char* name);
// A registered shader from the data's two source files; its state says whether the program exists.
Shader* createShaderFromFiles(const char* name, const char* vertexPath, const char* fragmentPath,
                              file::StorageType pathType, const VertexLayout& layout,
                              const char* const* attributeNames, uint32_t attributeCount);
// A registered shader from two functions of the back-end's shader library.
Shader* createShaderFromFunctions(const char* name, const char* vertexName, const char* fragmentName,
                                  const VertexLayout& layout);
Shader* findShader(const char* name);
void removeShader(Shader* shader);

namespace shader_registry {

// The registered shaders in name order (for tests and debugging).
uint32_t getCount();
Shader* getAt(uint32_t index);

}  // namespace shader_registry
