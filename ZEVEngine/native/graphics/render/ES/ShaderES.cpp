/*
 * Compiles a vertex and a fragment stage, links them into a program and records where the linker
 * put each vertex attribute, so that bind can point GL at interleaved vertices. createImpl works
 * in that order and stops at the first failure with a state code, leaving the GL objects made so
 * far to the destructor. Attribute locations, layout entries and attribute names share one index.
 * Uniforms go to the program in use, so bind comes before setUniformParam.
 */
#include "ZEVEngine/native/graphics/render/ES/ShaderES.h"

#include <new>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/ES/gl_tables.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

// Size of the stack buffers for compile and link logs; GL cuts a longer log to fit, terminator
// included.
constexpr GLsizei kMaxInfoLog = 1024;

MemoryPool<ShaderES> gPool("shader");

Shader* createShaderES() {
    // A full pool gives null here without a log line.
    if (!gPool.canObtain()) return nullptr;
    return new (gPool.obtain()) ShaderES;
}

void destroyShaderES(Shader* shader) {
    auto* es = static_cast<ShaderES*>(shader);
    // Placement new needs this explicit destructor call; it deletes the stages and the program
    // before the slot is reused.
    es->~ShaderES();
    gPool.remove(es);
}

void shutdownShaderES() { gPool.destroy(); }

const ShaderBackend kBackend = {createShaderES, destroyShaderES, shutdownShaderES};

}  // namespace

ShaderES::~ShaderES() {
    if (mVertexShader) glDeleteShader(mVertexShader);
    if (mFragmentShader) glDeleteShader(mFragmentShader);
    if (mProgram) glDeleteProgram(mProgram);
}

void ShaderES::bind(const void* vertexData) {
    glUseProgram(mProgram);
    // With a vertex buffer bound the data pointer is null and the attributes' pointers are byte offsets into it.
    const auto base = reinterpret_cast<uintptr_t>(vertexData);
    for (uint32_t i = 0; i < mLayout.numAttributes && i < VertexLayout::kMaxAttributes; ++i) {
        // A location of -1 means this entry was never resolved, and GL has no such attribute index
        // to enable.
        if (mAttribLocations[i] < 0) continue;
        const VertexAttribute& attribute = mLayout.attributes[i];
        glEnableVertexAttribArray(GLuint(mAttribLocations[i]));
        // GL_FALSE turns normalising off: an unsigned byte of 255 reaches the shader as 255.0, not
        // 1.0. With a null vertexData, an attribute at offset 12 gets the pointer value 12, which
        // GL reads as 12 bytes into the bound buffer.
        glVertexAttribPointer(GLuint(mAttribLocations[i]), GLint(attribute.numComponents),
                              es::glComponentType(attribute.componentType), GL_FALSE, mLayout.stride,
                              reinterpret_cast<const void*>(base + attribute.offset));
    }
}

void ShaderES::unbind() { glUseProgram(0); }

int32_t ShaderES::getUniformID(const char* name) {
    // GL also answers -1 for a name the program doesn't use, so callers see one value for both
    // cases, and setUniformParam refuses it.
    if (!name || !mProgram) return -1;
    return glGetUniformLocation(mProgram, name);
}

// The unnamed last parameter is ignored, because a GL uniform belongs to the whole program and not
// to one stage.
void ShaderES::setUniformParam(int32_t location, const void* data, int32_t type, int32_t count, bool) {
    const char* failure = location < 0 || !data || type < 0 || type >= numUniformTypes ? "param is invalid"
                          : !mProgram                                                 ? "shader program is invalid"
                                                                                      : nullptr;
    if (failure) {
        if (!mUniformFailureLogged) {
            ZEV_LOG_WARNING("Setup uniform param fail, because %s! (shader '%s'; further failures are not logged)\n",
                            failure, getName());
        }
        // Set on the first failure and not cleared in this class, so a shader that fails each
        // frame logs one warning.
        mUniformFailureLogged = true;
        return;
    }
    const auto* f = static_cast<const GLfloat*>(data);
    const auto* n = static_cast<const GLint*>(data);
    // The glUniform calls write to the program in use, not to mProgram, so this shader must be
    // bound first.
    switch (type) {
        case utFloat: glUniform1fv(location, count, f); break;
        case utFloat2: glUniform2fv(location, count, f); break;
        case utFloat3: glUniform3fv(location, count, f); break;
        case utFloat4: glUniform4fv(location, count, f); break;
        // OpenGL ES 2 accepts only GL_FALSE for transpose, so matrices must arrive in column-major
        // order.
        case utMatrix2: glUniformMatrix2fv(location, count, GL_FALSE, f); break;
        case utMatrix3: glUniformMatrix3fv(location, count, GL_FALSE, f); break;
        case utMatrix4: glUniformMatrix4fv(location, count, GL_FALSE, f); break;
        case utSampler:
        // A sampler's value is the number of its texture unit, so it is set as an int.
        case utInt: glUniform1iv(location, count, n); break;
        case utInt2: glUniform2iv(location, count, n); break;
        case utInt3: glUniform3iv(location, count, n); break;
        // The range check above has already refused values outside the enum, so only the types not
        // listed here arrive, and they are sent as four ints.
        default: glUniform4iv(location, count, n); break;
    }
}

int32_t ShaderES::getAttribLocation(uint32_t index) const {
    // Gives -1 both for an index past the table and for an attribute that was not located.
    return index < VertexLayout::kMaxAttributes ? mAttribLocations[index] : -1;
}

GLuint ShaderES::compileStage(GLenum stage, const char* source, uint32_t length) {
    GLuint shader = glCreateShader(stage);
    // The explicit length lets the source come without a terminating zero.
    const GLint sourceLength = GLint(length);
    glShaderSource(shader, 1, &source, &sourceLength);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;
    char infoLog[kMaxInfoLog] = {};
    glGetShaderInfoLog(shader, kMaxInfoLog, nullptr, infoLog);
    // Copied because %s needs a terminated string, which the source need not be.
    const std::string text(source, length);
    ZEV_LOG_ERROR("Shader source:\n'%s'\n", text.c_str());
    ZEV_LOG_ERROR("%s shader ('%s') has a compile error:\n'%s'\n", stage == GL_VERTEX_SHADER ? "Vertex" : "Fragment",
                  getName(), infoLog);
    glDeleteShader(shader);
    return 0;
}

bool ShaderES::link() {
    glLinkProgram(mProgram);
    // A failed link raises no GL error: only the link status tells.
    GLint status = GL_FALSE;
    // link expects both stages to be attached already; createImpl does that just before calling
    // it.
    glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return true;
    char infoLog[kMaxInfoLog] = {};
    glGetProgramInfoLog(mProgram, kMaxInfoLog, nullptr, infoLog);
    ZEV_LOG_ERROR("Shader program ('%s') has a link error:\n'%s'\n", getName(), infoLog);
    // An unlinked program can't be used or asked for locations: none is kept.
    glDeleteProgram(mProgram);
    mProgram = 0;
    return false;
}

void ShaderES::createImpl(const char* vertexSource, uint32_t vertexLength, const char* fragmentSource,
                          uint32_t fragmentLength, const VertexLayout& layout, const char* const* attributeNames,
                          uint32_t attributeCount) {
    // One surviving object is enough to refuse: after a failed fragment compile the vertex stage
    // is still held, so a second call ends in ssCreatedTwice.
    if (mVertexShader || mFragmentShader || mProgram) {
        ZEV_LOG_ERROR("Create shader handle fail, because its already exists!\n");
        mState = ssCreatedTwice;
        return;
    }
    // Names and layout entries are paired by index, so their counts must match, and they must fit
    // the fixed table mAttribLocations.
    if (!vertexSource || !vertexLength || !fragmentSource || !fragmentLength || !attributeNames ||
        layout.numAttributes != attributeCount || attributeCount > VertexLayout::kMaxAttributes) {
        mState = ssInvalidParams;
        ZEV_LOG_ERROR("ShaderES creating failed, invalide params! shader name = %s\n", getName());
        return;
    }
    mVertexShader = compileStage(GL_VERTEX_SHADER, vertexSource, vertexLength);
    if (!mVertexShader) {
        mState = ssCompileFailed;
        return;
    }
    mFragmentShader = compileStage(GL_FRAGMENT_SHADER, fragmentSource, fragmentLength);
    if (!mFragmentShader) {
        mState = ssCompileFailed;
        return;
    }
    mProgram = glCreateProgram();
    glAttachShader(mProgram, mVertexShader);
    glAttachShader(mProgram, mFragmentShader);
    if (!link()) {
        mState = ssLinkFailed;
        return;
    }
    for (uint32_t i = 0; i < attributeCount; ++i) {
        const VertexAttribute& attribute = layout.attributes[i];
        const char* attributeName = attributeNames[i] ? attributeNames[i] : "";
        // Only a warning, and creation goes on: offset 6 leaves a remainder of 2 and is logged,
        // offset 8 is not.
        if (attribute.offset % 4 != 0) {
            ZEV_LOG_WARNING("Shader with name '%s' has not aligned by 4 bytes offset of attribute with name '%s'\n",
                            getName(), attributeName);
        }
        const GLint location = glGetAttribLocation(mProgram, attributeName);
        // The linker drops attributes that the shader declares but doesn't use, so a layout entry
        // for one of those fails here too.
        if (location < 0) {
            ZEV_LOG_ERROR("Couldn't find attribute location with name '%s' in shader '%s'\n", attributeName,
                          getName());
            mState = ssAttributeNotFound;
            return;
        }
        mAttribLocations[i] = location;
    }
    // Stored only after each attribute was found, so a shader that failed earlier doesn't take on
    // the new layout.
    mLayout = layout;
}

namespace es {

const ShaderBackend* getShaderBackend() {
    // The pool is built on the first call; a capacity above zero makes later calls skip this.
    if (gPool.capacity() == 0) gPool.create(Shader::kMaxShaders);
    return &kBackend;
}

}  // namespace es
