/*
 * Builds the view and projection matrices of a 2D and a 3D camera. Positions are kept unscaled,
 * and the renderer's content scale turns them into pixels whenever a matrix is built. Matrices are
 * indexed m[column][row], so m[3] holds the translation. Each camera guards its position with its
 * own lock; methods that need the screen size answer the identity when there is no renderer.
 */
#include "ZEVEngine/native/graphics/Camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/graphics/Render.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The renderer's screen in pixels and its content scale; false without a renderer. Read before a camera
// takes its own lock: the renderer holds its lock while it moves the cameras.
bool readScreen(float& widthPixels, float& heightPixels, float& scale) {
    Render* render = render::getRender();
    if (!render) return false;
    float width = 0.0f;
    float height = 0.0f;
    render->getScreenSize(width, height);
    scale = render->getContentScale();
    // A width of 400 at scale 2 is 800 pixels.
    widthPixels = width * scale;
    heightPixels = height * scale;
    return true;
}

}  // namespace

Camera2D::Camera2D() : mLock(createCriticalSection()) {}

Camera2D::~Camera2D() { destroyCriticalSection(mLock); }

void Camera2D::setPosition(float x, float y) {
    CriticalSectionLock lock(mLock);
    mPosition = {x, y};
}

glm::vec2 Camera2D::getPosition() {
    CriticalSectionLock lock(mLock);
    return mPosition;
}

glm::mat4 Camera2D::getViewMatrix() {
    float w = 0.0f;
    float h = 0.0f;
    float scale = 1.0f;
    if (!readScreen(w, h, scale)) return glm::mat4(1.0f);
    CriticalSectionLock lock(mLock);
    // Cutting to whole pixels keeps the picture on the pixel grid: 10.4 at scale 2 is 20.8 and
    // becomes 20.
    const float px = std::trunc(mPosition.x * scale);
    const float py = std::trunc(mPosition.y * scale);
    glm::mat4 m(0.0f);
    // The camera's point lands in the middle of the screen. With w = 800 and px = 100, x = 500
    // gives 1.25 - 0.25 = 1, the right edge. The minus in the y scale makes y grow downwards.
    m[0][0] = 2.0f / w;
    m[1][1] = -2.0f / h;
    m[2][2] = -1.0f;
    m[3][0] = -2.0f * px / w;
    m[3][1] = 2.0f * py / h;
    m[3][3] = 1.0f;
    return m;
}

Camera3D::Camera3D() : mLock(createCriticalSection()) {}

Camera3D::~Camera3D() { destroyCriticalSection(mLock); }

void Camera3D::setPosition(float x, float y, float z) {
    CriticalSectionLock lock(mLock);
    mPosition = {x, y, z};
}

glm::vec3 Camera3D::getPosition() {
    CriticalSectionLock lock(mLock);
    return mPosition;
}

glm::mat4 Camera3D::getViewMatrix() {
    Render* render = render::getRender();
    // Read before the lock, in the same order as readScreen; the scale is 1 without a renderer.
    const float scale = render ? render->getContentScale() : 1.0f;
    CriticalSectionLock lock(mLock);
    const glm::vec3 eye = mPosition * scale;
    const glm::vec3 f = glm::normalize(mDirection);
    // Direction and up must not be zero or parallel, or there is no side vector to normalise. u
    // needs no normalising, as s and f are unit vectors at right angles.
    const glm::vec3 s = glm::normalize(glm::cross(f, glm::normalize(mUp)));
    const glm::vec3 u = glm::cross(s, f);
    glm::mat4 m(1.0f);
    for (int i = 0; i < 3; ++i) {
        // The axes go in as rows, which is the inverse of the camera's rotation; f is negated
        // because the view looks along -z.
        m[i][0] = s[i];
        m[i][1] = u[i];
        m[i][2] = -f[i];
    }
    m[3][0] = -glm::dot(s, eye);
    m[3][1] = -glm::dot(u, eye);
    m[3][2] = glm::dot(f, eye);
    return m;
}

glm::mat4 Camera3D::getPerspectiveProjection() {
    float w = 0.0f;
    float h = 0.0f;
    float scale = 1.0f;
    if (!readScreen(w, h, scale)) return glm::mat4(1.0f);
    CriticalSectionLock lock(mLock);
    const float aspect = w / h;
    // Zoom divides the angle: 60 degrees at zoom 2 become 30. A zoom of 0 leaves the angle as it
    // is.
    const float angle = mZoomScale != 0.0f ? mFieldOfView / mZoomScale : mFieldOfView;
    const float t = std::tan(angle * 0.5f * kDegreesToRadians);
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect * t);
    m[1][1] = 1.0f / t;
    m[2][2] = -(mNear + mFar) / (mFar - mNear);
    // Makes w the distance in front of the camera, so the later division shrinks far things; depth
    // runs from -1 at mNear to 1 at mFar.
    m[2][3] = -1.0f;
    m[3][2] = -2.0f * mFar * mNear / (mFar - mNear);
    return m;
}

glm::mat4 Camera3D::getOrthoProjection() {
    float w = 0.0f;
    float h = 0.0f;
    float scale = 1.0f;
    if (!readScreen(w, h, scale)) return glm::mat4(1.0f);
    CriticalSectionLock lock(mLock);
    if (mZoomScale != 0.0f) {
        // Zoom 2 halves the visible extent, so things appear twice as large.
        w /= mZoomScale;
        h /= mZoomScale;
    }
    const float lx = std::trunc(mPosition.x * scale);
    const float ly = std::trunc(mPosition.y * scale);
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f / w;
    m[1][1] = 2.0f / h;
    m[2][2] = -2.0f / (mFar - mNear);
    // The shift by the camera's x and y is already part of this projection. Unlike in Camera2D, y
    // grows upwards.
    m[3][0] = -2.0f * lx / w;
    m[3][1] = -2.0f * ly / h;
    m[3][2] = -(mFar + mNear) / (mFar - mNear);
    m[3][3] = 1.0f;
    return m;
}

glm::mat4 Camera3D::getEntityViewMatrix() {
    Render* render = render::getRender();
    const float scale = render ? render->getContentScale() : 1.0f;
    CriticalSectionLock lock(mLock);
    glm::mat4 m(1.0f);
    m[3][0] = -std::trunc(mPosition.x * scale);
    // The sign differs from x because the camera's y counts downwards here: y = 30 at scale 1
    // moves entities up by 30.
    m[3][1] = std::trunc(mPosition.y * scale);
    return m;
}

glm::mat4 Camera3D::getEntityProjection() {
    float w = 0.0f;
    float h = 0.0f;
    float scale = 1.0f;
    if (!readScreen(w, h, scale)) return glm::mat4(1.0f);
    // Puts the origin in the middle: 800 pixels span -400 to 400. Zoom and position play no part,
    // so no lock is taken.
    return glm::ortho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, -kEntityDepth, kEntityDepth);
}
