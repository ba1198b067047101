/*
 * Builds a sprite's placement matrix, so that a vertex is scaled first, then rotated, then moved,
 * then taken through the view matrix.
 */
#include "ZEVEngine/native/graphics/2d/SSI/sprite_model_matrix.h"

#include <glm/gtc/matrix_transform.hpp>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Render.h"

glm::mat4 spriteModelMatrix(const Sprite& sprite, const glm::mat4& viewMatrix) {
    Render* render = render::getRender();
    const float s = render->getLayerScaleFactor(sprite.getLayer());
    glm::vec2 position(sprite.getX() * s, sprite.getY() * s);
    if (sprite.hasFlag(sfScreenSpace)) {
        float width = 0.0f;
        float height = 0.0f;
        render->getScreenSize(width, height);
        const glm::vec2 camera = render->getCamera2D()->getPosition();
        // Puts the origin at the corner of the screen centred on the camera: camera (500, 300),
        // screen 800×600 and content scale 1 add (100, 0).
        position += (camera - glm::vec2(width, height) * 0.5f) * render->getContentScale();
    } else {
        glm::vec2 offset;
        render->getViewOffset(offset.x, offset.y);
        position += offset * s;
    }
    glm::mat4 m = glm::translate(viewMatrix, glm::vec3(position, 0.0f));
    if (sprite.getAngle() != 0.0f) m = glm::rotate(m, glm::radians(sprite.getAngle()), glm::vec3(0.0f, 0.0f, 1.0f));
    if (sprite.getScaleX() != 1.0f || sprite.getScaleY() != 1.0f) {
        m[0] *= sprite.getScaleX();
        m[1] *= sprite.getScaleY();
    }
    // Scales only the axes, as the position already holds s: with s = 2, x = 10 and no offset or
    // rotation, a vertex at 3 lands at 20 + 6 = 26.
    m[0] *= s;
    m[1] *= s;
    return m;
}
