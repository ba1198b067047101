#pragma once

#include <glm/mat4x4.hpp>

class Sprite;

// The matrix that places vertices given in a sprite's own space (points, relative to its position): the view
// matrix, the sprite's position (screen-fixed under sfScreenSpace, else moved by the view offset), its rotation
// and scale, all times the layer scale.
glm::mat4 spriteModelMatrix(const Sprite& sprite, const glm::mat4& viewMatrix);
