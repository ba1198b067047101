#pragma once

#include <glm/mat4x4.hpp>

class Entity;
class Render;

namespace entity_draw {

// Draws one entity through its shader slot with the entity projection and view: placed at its position plus the
// view offset, rotated and scaled, all times the layer scale, with its depth, cull and blend state. A hidden
// entity is skipped; one that can't be drawn is logged.
void drawEntitiy(Render& render, const Entity& entity, const glm::mat4& projection, const glm::mat4& view,
                 float layerScale);

}  // namespace entity_draw
