/*
 * Draws a single entity: it builds the model matrix from the entity's place, hands the matrices to
 * its shader slot, and if that succeeds sets the render state and draws the mesh. The bindings are
 * cleared afterwards, also when nothing could be drawn.
 */
#include "ZEVEngine/native/graphics/3d/entity_draw.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"

namespace entity_draw {

void drawEntitiy(Render& render, const Entity& entity, const glm::mat4& projection, const glm::mat4& view,
                 float layerScale) {
    if (entity.isHidden()) return;
    const float s = layerScale;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    render.getViewOffset(offsetX, offsetY);
    const glm::vec3& p = entity.getPosition();
    // Entity space has y upward: the world y is negated.
    const glm::vec3 translation((offsetX + p.x) * s, -(offsetY + p.y) * s, p.z * s);
    // Applied from right to left: scale, rotate, then move. The layer scale enters both size and
    // place: with s 2, offset 10 and x 5 the entity lands at x 30, drawn twice as large.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(entity.getRotation()) *
                            glm::scale(glm::mat4(1.0f), entity.getScale() * s);
    EntityShaderSlot* slot = entity.getShaderSlot();
    if (!slot) {
        ZEV_LOG_ERROR("Entity( '%s' ) isn't draw!\n", entity.getName());
    } else if (SSIEntityDefault::apply(slot, entity, projection, view * model)) {
        render.setDepthTest(true, false);
        render.setDepthWrite(entity.getDepthWrite());
        render.setCullFace(entity.getCullFace());
        render.setBlendMode(entity.getBlendMode());
        entity.getModel()->getMesh()->draw();
    }
    render.setShader(nullptr, nullptr);
    render.setMesh(nullptr);
    render.bindTexture(nullptr, 0);
    render.checkError(__FILE__, __LINE__);
}

}  // namespace entity_draw
