#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct CriticalSection;

// The 2D camera: the world point (in points) shown at the centre of the screen. Matrices are column-major.
// Lock order: camera, then render (the matrices read the renderer's screen size and scale).
class Camera2D {
public:
    Camera2D();
    ~Camera2D();
    Camera2D(const Camera2D&) = delete;
    Camera2D& operator=(const Camera2D&) = delete;

    void setPosition(float x, float y);
    glm::vec2 getPosition();
    // Pixel space to clip space, y growing downward on the screen; identity without a renderer.
    glm::mat4 getViewMatrix();

private:
    glm::vec2 mPosition{0.0f, 0.0f};
    CriticalSection* mLock;
};

// The 3D camera: follows the 2D camera each frame; only its position changes.
class Camera3D {
public:
    Camera3D();
    ~Camera3D();
    Camera3D(const Camera3D&) = delete;
    Camera3D& operator=(const Camera3D&) = delete;

    void setPosition(float x, float y, float z);
    glm::vec3 getPosition();
    // Right-handed look-at from position × content scale along the view direction.
    glm::mat4 getViewMatrix();
    // Identity without a renderer.
    glm::mat4 getPerspectiveProjection();
    // Identity without a renderer; y grows upward.
    glm::mat4 getOrthoProjection();
    // Entity space: pixels with y growing upward (a world y is negated). The view puts the camera's point, in
    // whole pixels, at the origin; the projection covers the screen around it with depths from
    // -kEntityDepth (far) to kEntityDepth (near), so an entity lands where a sprite at its position would.
    static constexpr float kEntityDepth = 1000.0f;
    glm::mat4 getEntityViewMatrix();
    // Identity without a renderer.
    glm::mat4 getEntityProjection();

private:
    glm::vec3 mUp{0.0f, 1.0f, 0.0f};
    glm::vec3 mDirection{0.0f, 0.0f, 1.0f};
    glm::vec3 mPosition{0.0f, 0.0f, 0.0f};
    float mFieldOfView = 90.0f;
    float mNear = 0.1f;
    float mFar = 10000.0f;
    float mZoomScale = 1.0f;
    CriticalSection* mLock;
};
